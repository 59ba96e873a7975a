/*
 * Dresses a QTextEdit in the skin's font, colours and scroll bars, and switches it between an
 * opaque and a see-through background.
 */
#include "kits/skinkit/SkinRichEdit.h"

#include "kits/skinkit/SkinAttribute.h"
#include "kits/skinkit/SkinScrollBar.h"
#include "kits/skinkit/SkinText.h"

CSkinRichEdit::CSkinRichEdit(QWidget* parent) : QTextEdit(parent) {
    setFont(CSkinAttribute::m_DefaultFont);
    setFrameShape(QFrame::NoFrame);
    // A temporary is enough, because InitScrollBar leaves its result in the scroll bars and keeps
    // nothing itself.
    CSkinScrollBar().InitScrollBar(this);
}

void CSkinRichEdit::SetBGColor(COLORREF crBackGround, COLORREF crText) {
    m_bTransparent = crBackGround == SKIN_KEY_COLOR;
    QPalette pal = palette();
    pal.setColor(QPalette::Base, m_bTransparent ? QColor(Qt::transparent) : ColorFromRef(crBackGround));
    pal.setColor(QPalette::Text, ColorFromRef(crText));
    setPalette(pal);
    viewport()->setAutoFillBackground(!m_bTransparent);
    setAutoFillBackground(!m_bTransparent);
    setAttribute(Qt::WA_TranslucentBackground, m_bTransparent);
    // Text already in the box takes the new colour too.
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setForeground(ColorFromRef(crText));
    // Merging changes the foreground alone, so bold, size and other formatting survive. The
    // separate cursor leaves the user's selection untouched.
    all.mergeCharFormat(format);
    // The merge covers existing text; this sets the colour for what is typed next.
    setTextColor(ColorFromRef(crText));
    viewport()->update();
}

void CSkinRichEdit::SetWindowText(const char* lpszText) { setPlainText(skin::FromGbk(lpszText)); }
