#pragma once
// The application's record of skin attributes: colours by name and the default font. The
// application keeps one and hands its IUnknownEx to CSkinAttribute::LoadSkinAttribute.

#include "common/UnknownEx.h"
#include "kits/skinkit/SkinTypes.h"

#include <map>
#include <string>

// {6A0B5A43-2C5D-4F7E-9B1A-3E58C1D4A7B2}
inline constexpr GUID IID_ISkinRecord{0x6A0B5A43, 0x2C5D, 0x4F7E, {0x9B, 0x1A, 0x3E, 0x58, 0xC1, 0xD4, 0xA7, 0xB2}};
inline constexpr DWORD VER_ISkinRecord = 0x01010100;

// Slots: the three of IUnknownEx, then these three.
struct ISkinRecord : IUnknownEx {
    // The colour of that name ("WndBackGround", "ButtonText", ...), or def when unknown.
    virtual COLORREF GetColor(const char* name, COLORREF def) = 0;
    // The default font's face (GBK) and pixel height.
    virtual const char* GetFontFace() = 0;
    virtual int GetFontHeight() = 0;

protected:
    ~ISkinRecord() = default;
};

class CSkinRecordFile final : public ISkinRecord {
public:
    CSkinRecordFile();
    ~CSkinRecordFile() = default;

    bool IsValid() override { return true; }
    // The record is a member of the application object and is never deleted through here.
    bool Release() override { return true; }
    void* QueryInterface(const GUID& iid, DWORD version) override;

    COLORREF GetColor(const char* name, COLORREF def) override;
    const char* GetFontFace() override;
    int GetFontHeight() override { return 12; }

private:
    std::map<std::string, COLORREF> m_Colors;
};
