/*
 * Paints a one-line label as a link and opens its address on a left click. Hover events and a
 * successful open merely set flags and ask for a repaint, and paintEvent derives colour and
 * underline from those flags. The address is stored as given, apart from trimming, and ResolveUrl
 * judges it at the moment of the click.
 */
#include "kits/skinkit/SkinHyperLink.h"

#include "kits/skinkit/SkinAttribute.h"
#include "kits/skinkit/SkinText.h"

#include <QDesktopServices>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

CSkinHyperLink::CSkinHyperLink(QWidget* parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
    setFont(CSkinAttribute::m_DefaultFont);
    setAttribute(Qt::WA_Hover);
}

void CSkinHyperLink::SetHyperLinkUrl(const char* lpszUrl) { SetHyperLinkUrl(skin::FromGbk(lpszUrl)); }
void CSkinHyperLink::SetHyperLinkUrl(const QString& url) { m_strUrl = url.trimmed(); }

void CSkinHyperLink::SetBackGroundColor(COLORREF colour) { m_crBackGround = colour; update(); }
void CSkinHyperLink::SetNormalTextColor(COLORREF colour) { m_crNormal = colour; update(); }
void CSkinHyperLink::SetHoverTextColor(COLORREF colour) { m_crHover = colour; update(); }
void CSkinHyperLink::SetVisitedTextColor(COLORREF colour) { m_crVisited = colour; update(); }

COLORREF CSkinHyperLink::GetCurrentTextColor() const {
    // Hovering outranks visited, so a visited link still lights up under the pointer.
    if (m_bHovering) return m_crHover;
    return m_bVisited ? m_crVisited : m_crNormal;
}

QUrl CSkinHyperLink::ResolveUrl(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return QUrl();
    // A bare host name comes back with the http scheme, while a local path becomes a file URL and
    // is turned away by the scheme test below.
    const QUrl url = QUrl::fromUserInput(trimmed);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https" && scheme != u"mailto")) return QUrl();
    return url;
}

void CSkinHyperLink::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // CLR_NONE: the text lies on whatever the parent drew beneath it.
    if (m_crBackGround != CLR_NONE) p.fillRect(rect(), ColorFromRef(m_crBackGround));
    // The underline goes on a copy, because changing the widget's own font while painting would
    // trigger further updates.
    QFont f = font();
    f.setUnderline(m_bHovering);
    p.setFont(f);
    p.setPen(ColorFromRef(GetCurrentTextColor()));
    p.drawText(contentsRect(), static_cast<int>(alignment()) | Qt::TextSingleLine, text());
}

void CSkinHyperLink::enterEvent(QEnterEvent* event) {
    m_bHovering = true;
    update();
    QLabel::enterEvent(event);
}

void CSkinHyperLink::leaveEvent(QEvent* event) {
    m_bHovering = false;
    update();
    QLabel::leaveEvent(event);
}

void CSkinHyperLink::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // The release arrives at the widget that took the press even if the pointer has left it, so
    // dragging off the link cancels the click.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    const QUrl url = ResolveUrl(m_strUrl);
    if (url.isEmpty()) return;
    // If the desktop refuses the address, the link stays unvisited and no signal is sent.
    if (OpenUrl(url)) {
        m_bVisited = true;
        emit linkOpened(url);
        update();
    }
}

bool CSkinHyperLink::OpenUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }
