#pragma once
// Options kept in the registry section "GlobalOption" of the hall's profile.

#include "platform/Types.h"

inline constexpr char GLOBAL_OPTION_SECTION[] = "GlobalOption";

class CGlobalOption {
public:
    CGlobalOption() = default;
    virtual ~CGlobalOption() = default;

    // Reads "AcountsRule" and "AutoLogin", each with the current value as the default.
    void LoadOptions();
    void SaveOptions();

    int m_nAcountsRule = 2;   // 2: remember the account, 3: its password too
    BYTE m_bAutoLogin = 0;
    WORD m_wHotKey = 0x027B;  // Ctrl+F12; not persisted
};
