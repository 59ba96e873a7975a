/*
 * Looks up the hall's skin pack afresh on each call and reads images from it; a pack that is not
 * loaded, a missing image and an empty one all give null with a count of 0.
 */
#include "hall/views/ViewSkin.h"

#include "hall/program/Globals.h"
#include "kits/sharekit/ResData.h"

CResData* GetViewSkin()
{
    CResData* data = g_GlobalUnits.m_pResData;
    return data != nullptr && data->IsLoaded() ? data : nullptr;
}

const unsigned char* ReadViewSkin(const char* pszName, long& lSize)
{
    lSize = 0;
    CResData* data = GetViewSkin();
    if (data == nullptr) return nullptr;
    unsigned long size = 0;
    const unsigned char* bytes = data->ReadData(pszName, size);
    if (bytes == nullptr || size == 0) return nullptr;
    lSize = static_cast<long>(size);
    return bytes;
}
