/*
 * Serves a fixed table of named colours and a default font through the ISkinRecord interface,
 * which callers reach by asking QueryInterface for it.
 */
#include "kits/skinkit/SkinRecordFile.h"

CSkinRecordFile::CSkinRecordFile()
    : m_Colors{
          {"WndBackGround", RGB(225, 236, 244)}, {"WndBackFrame", RGB(225, 236, 244)},
          {"WndBorder", RGB(194, 209, 231)},     {"WndText", RGB(28, 47, 80)},
          {"CaptionTop", RGB(47, 96, 146)},      {"CaptionBottom", RGB(25, 62, 104)},
          {"CaptionText", RGB(255, 255, 255)},   {"ButtonText", RGB(28, 47, 80)},
          {"ButtonDisabledText", RGB(150, 158, 168)}, {"ButtonFace", RGB(244, 248, 252)},
          {"ButtonFaceHot", RGB(226, 238, 250)}, {"ButtonFacePressed", RGB(205, 220, 236)},
          {"ButtonBorder", RGB(168, 186, 208)},  {"ButtonBorderHot", RGB(60, 149, 213)},
      } {}

void* CSkinRecordFile::QueryInterface(const GUID& iid, DWORD version) {
    // The result travels as a void pointer, so each branch first casts to the very interface asked
    // for; the caller can then cast it straight back.
    if (InterfaceMatches(iid, version, IID_IUnknownEx, VER_IUnknownEx))
        return static_cast<IUnknownEx*>(this);
    if (InterfaceMatches(iid, version, IID_ISkinRecord, VER_ISkinRecord)) return static_cast<ISkinRecord*>(this);
    return nullptr;
}

COLORREF CSkinRecordFile::GetColor(const char* name, COLORREF def) {
    // The map's key is a std::string, which must not be built from a null pointer.
    if (name == nullptr) return def;
    auto found = m_Colors.find(name);
    return found == m_Colors.end() ? def : found->second;
}

const char* CSkinRecordFile::GetFontFace() { return "宋体"; }
