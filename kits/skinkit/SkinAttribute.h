#pragma once
// The skin's colours and default font, loaded once at start from the application's
// CSkinRecordFile and read by every skinned window and by the hall's own painting.

#include "kits/skinkit/SkinTypes.h"

#include <QBrush>
#include <QFont>

struct IUnknownEx;

// Colours of skinned windows (CSkinWndObject::m_SkinAttribute).
struct tagSkinWndAttribute {
    COLORREF crBackGround = RGB(225, 236, 244);  // client areas
    COLORREF crBackFrame = RGB(225, 236, 244);   // frame and caption body
    COLORREF crBorder = RGB(194, 209, 231);      // frame lines
    COLORREF crTextColor = RGB(28, 47, 80);      // text on the background
    COLORREF crCaptionTop = RGB(47, 96, 146);    // caption band, top and bottom
    COLORREF crCaptionBottom = RGB(25, 62, 104);
    COLORREF crCaptionText = RGB(255, 255, 255);
    QBrush brBackGround{QColor(225, 236, 244)};  // brush of crBackGround

    // The hall's two frame colours: the frame body and its lines.
    void SetFrameColor(COLORREF backFrame, COLORREF border);
    void SetBackGround(COLORREF colour);
};

// Colours of skinned buttons (CSkinButton::m_SkinAttribute); the face colours serve buttons
// without an image.
struct tagSkinButtonAttribute {
    COLORREF crTextColor = RGB(28, 47, 80);
    COLORREF crDisabledText = RGB(150, 158, 168);
    COLORREF crFace = RGB(244, 248, 252);
    COLORREF crFaceHot = RGB(226, 238, 250);
    COLORREF crFacePressed = RGB(205, 220, 236);
    COLORREF crBorder = RGB(168, 186, 208);
    COLORREF crBorderHot = RGB(60, 149, 213);

    void SetFrameColor(COLORREF face, COLORREF border);
};

class CSkinAttribute {
public:
    // The skin's font: "宋体" (the Song face), 12 pixels.
    static QFont m_DefaultFont;

    // Reads the attributes from the record behind the interface (CSkinRecordFile). A null or
    // foreign interface keeps the built-in attributes and returns false.
    static bool LoadSkinAttribute(IUnknownEx* pIUnknownEx);

    // Maps the Windows face names of the templates ("宋体", "MS Shell Dlg", ...) to installed
    // faces with the same role. Called by everything that builds a font; runs once.
    static void InstallFontSubstitutes();
};
