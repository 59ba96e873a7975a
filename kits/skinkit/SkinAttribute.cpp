/*
 * Turns a skin record into the default font and the colour sets that windows and buttons share.
 * LoadSkinAttribute registers the font substitutes, sets the font, and then copies the colours one
 * by one, handing GetColor the current value along with each name. The results live in statics of
 * CSkinWndObject, CSkinButton and CSkinAttribute. CSkinButton and CSkinDialog copy the default
 * font in their constructors, so it has to be loaded before they are built.
 */
#include "kits/skinkit/SkinAttribute.h"

#include "kits/skinkit/SkinButton.h"
#include "kits/skinkit/SkinRecordFile.h"
#include "kits/skinkit/SkinText.h"
#include "kits/skinkit/SkinWndObject.h"

#include <QFontDatabase>

#include <mutex>

QFont CSkinAttribute::m_DefaultFont;

void tagSkinWndAttribute::SetFrameColor(COLORREF backFrame, COLORREF border) {
    crBackFrame = backFrame;
    crBorder = border;
}

// Keeps the brush in step with the colour; writing crBackGround directly would leave brBackGround
// painting the old one.
void tagSkinWndAttribute::SetBackGround(COLORREF colour) {
    crBackGround = colour;
    brBackGround = QBrush(ColorFromRef(colour));
}

void tagSkinButtonAttribute::SetFrameColor(COLORREF face, COLORREF border) {
    crFace = face;
    crBorder = border;
}

void CSkinAttribute::InstallFontSubstitutes() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The Song face for the Song names, a plain sans face for the shell dialog names; CJK
        // characters fall back to a Hei face. The condensed sans has the shell dialog font's
        // average character (6 x 13 at 8 points), so templates in dialog units keep their size.
        const QStringList song{QStringLiteral("AR PL UMing CN"), QStringLiteral("WenQuanYi Micro Hei")};
        // The order is the preference: a later face is tried when the ones before it are not
        // installed.
        const QStringList shell{QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans"),
                                QStringLiteral("WenQuanYi Micro Hei")};
        for (const QString& name : {QString::fromUtf16(u"宋体"), QString::fromUtf16(u"新宋体"), QStringLiteral("SimSun"),
                                    QStringLiteral("NSimSun")})
            QFont::insertSubstitutions(name, song);
        for (const QString& name : {QStringLiteral("MS Shell Dlg"), QStringLiteral("MS Shell Dlg 2"),
                                    QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                                    QStringLiteral("Tahoma")})
            QFont::insertSubstitutions(name, shell);
    });
}

bool CSkinAttribute::LoadSkinAttribute(IUnknownEx* pIUnknownEx) {
    InstallFontSubstitutes();
    ISkinRecord* record = nullptr;
    if (pIUnknownEx != nullptr)
        record = static_cast<ISkinRecord*>(pIUnknownEx->QueryInterface(IID_ISkinRecord, VER_ISkinRecord));

    // This font is assigned even when the function goes on to return false, so a null or foreign
    // interface still leaves 12-pixel Song as the default.
    QFont font(QString::fromUtf16(u"宋体"));
    font.setPixelSize(12);
    if (record != nullptr) {
        font.setFamily(skin::FromGbk(record->GetFontFace()));
        // Raised to at least 6, because QFont refuses a pixel size of zero or less: a height of 0
        // gives 6, and 14 stays 14.
        font.setPixelSize(std::max(6, record->GetFontHeight()));
    }
    m_DefaultFont = font;
    if (record == nullptr) return false;

    tagSkinWndAttribute& wnd = CSkinWndObject::m_SkinAttribute;
    // Set through the method, not the field, so that brBackGround follows.
    wnd.SetBackGround(record->GetColor("WndBackGround", wnd.crBackGround));
    wnd.crBackFrame = record->GetColor("WndBackFrame", wnd.crBackFrame);
    wnd.crBorder = record->GetColor("WndBorder", wnd.crBorder);
    wnd.crTextColor = record->GetColor("WndText", wnd.crTextColor);
    wnd.crCaptionTop = record->GetColor("CaptionTop", wnd.crCaptionTop);
    wnd.crCaptionBottom = record->GetColor("CaptionBottom", wnd.crCaptionBottom);
    wnd.crCaptionText = record->GetColor("CaptionText", wnd.crCaptionText);

    tagSkinButtonAttribute& button = CSkinButton::m_SkinAttribute;
    button.crTextColor = record->GetColor("ButtonText", button.crTextColor);
    button.crDisabledText = record->GetColor("ButtonDisabledText", button.crDisabledText);
    button.crFace = record->GetColor("ButtonFace", button.crFace);
    button.crFaceHot = record->GetColor("ButtonFaceHot", button.crFaceHot);
    button.crFacePressed = record->GetColor("ButtonFacePressed", button.crFacePressed);
    button.crBorder = record->GetColor("ButtonBorder", button.crBorder);
    button.crBorderHot = record->GetColor("ButtonBorderHot", button.crBorderHot);
    return true;
}
