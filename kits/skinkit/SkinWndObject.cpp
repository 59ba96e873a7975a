/*
 * Fetches named images from the shared skin pack and hands their bytes to image objects. Both
 * loaders go through ReadSkinData, so a pack that is not set or not loaded makes them return
 * false.
 */
#include "kits/skinkit/SkinWndObject.h"

#include "kits/sharekit/ResData.h"
#include "kits/skinkit/PngImage.h"
#include "kits/skinkit/SkinImage.h"

tagSkinWndAttribute CSkinWndObject::m_SkinAttribute;
CResData* CSkinWndObject::m_pResData = nullptr;

unsigned char* CSkinWndObject::ReadSkinData(const std::string& name, unsigned long& size) {
    // Cleared first, so an early return leaves the caller with size 0.
    size = 0;
    if (m_pResData == nullptr || !m_pResData->IsLoaded()) return nullptr;
    return m_pResData->ReadData(name, size);
}

bool CSkinWndObject::LoadSkinImage(CSkinImage& image, const std::string& name) {
    unsigned long size = 0;
    unsigned char* bytes = ReadSkinData(name, size);
    if (bytes == nullptr) return false;
    image.SetLoadInfo(bytes, static_cast<long>(size), false);
    return true;
}

bool CSkinWndObject::LoadPngImage(CPngImage& image, const std::string& name) {
    unsigned long size = 0;
    unsigned char* bytes = ReadSkinData(name, size);
    return bytes != nullptr && image.LoadImage(bytes, static_cast<long>(size));
}
