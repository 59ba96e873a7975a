#pragma once
// A rich text box in the skin. SetBGColor sets the background and the text colour; a background
// of the key colour (magenta) makes the box transparent, so the window under it shows through.

#include "kits/skinkit/SkinTypes.h"

#include <QTextEdit>

class CSkinRichEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit CSkinRichEdit(QWidget* parent = nullptr);

    void SetBGColor(COLORREF crBackGround, COLORREF crText);
    bool IsTransparent() const { return m_bTransparent; }
    void SetWindowText(const char* lpszText);  // GBK, shown as plain text

private:
    bool m_bTransparent = false;
};
