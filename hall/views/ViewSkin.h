#pragma once
// The views' access to the packed skin of the hall (g_GlobalUnits.m_pResData).

class CResData;

// The loaded skin pack, or null when the skin resources are not loaded.
CResData* GetViewSkin();
// The bytes of a packed image ("Frame\...") and their count, or null when there is no skin or
// no such image. The bytes live as long as the pack.
const unsigned char* ReadViewSkin(const char* pszName, long& lSize);
