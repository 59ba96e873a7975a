#pragma once
// What every skinned window shares: the skin pack it reads its images from and the window
// colours. The application hands the loaded pack over once (SetResData); without it skinned
// windows draw in plain colours.

#include "kits/skinkit/SkinAttribute.h"

#include <string>

class CResData;
class CSkinImage;
class CPngImage;

class CSkinWndObject {
public:
    static tagSkinWndAttribute m_SkinAttribute;

    static void SetResData(CResData* pResData) { m_pResData = pResData; }
    static CResData* GetResData() { return m_pResData; }

    // The bytes of a pack image, or null (size 0) without a loaded pack or such a name.
    static unsigned char* ReadSkinData(const std::string& name, unsigned long& size);
    // Load a pack image into an image object; false when the pack has no such image.
    static bool LoadSkinImage(CSkinImage& image, const std::string& name);
    static bool LoadPngImage(CPngImage& image, const std::string& name);

private:
    static CResData* m_pResData;
};
