/*
 * Moves two options between memory and the profile.
 */
#include "hall/program/GlobalOption.h"

#include "hall/program/HallProfile.h"

void CGlobalOption::LoadOptions() {
    // Passing the current value as default leaves it unchanged when the entry is missing.
    m_nAcountsRule = static_cast<int>(HallGetProfileInt(GLOBAL_OPTION_SECTION, "AcountsRule", m_nAcountsRule));
    // Any nonzero number becomes 1.
    m_bAutoLogin = HallGetProfileInt(GLOBAL_OPTION_SECTION, "AutoLogin", m_bAutoLogin) != 0 ? 1 : 0;
}

void CGlobalOption::SaveOptions() {
    HallWriteProfileInt(GLOBAL_OPTION_SECTION, "AcountsRule", m_nAcountsRule);
    HallWriteProfileInt(GLOBAL_OPTION_SECTION, "AutoLogin", m_bAutoLogin);
}
