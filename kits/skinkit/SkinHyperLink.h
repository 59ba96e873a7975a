#pragma once
// A text link: drawn in its normal colour, in the hover colour and underlined under the pointer,
// in the visited colour once clicked. A click opens its address with the desktop's web handler;
// only web and mail addresses are opened.

#include "kits/skinkit/SkinTypes.h"

#include <QLabel>
#include <QUrl>

class CSkinHyperLink : public QLabel {
    Q_OBJECT
public:
    explicit CSkinHyperLink(QWidget* parent = nullptr);

    void SetHyperLinkUrl(const char* lpszUrl);  // GBK
    void SetHyperLinkUrl(const QString& url);
    const QString& GetHyperLinkUrl() const { return m_strUrl; }

    // CLR_NONE leaves the background to the parent.
    void SetBackGroundColor(COLORREF colour);
    void SetNormalTextColor(COLORREF colour);
    void SetHoverTextColor(COLORREF colour);
    void SetVisitedTextColor(COLORREF colour);

    bool IsHovering() const { return m_bHovering; }
    bool IsVisited() const { return m_bVisited; }
    // The colour the text is drawn in now.
    COLORREF GetCurrentTextColor() const;

    // The address as it is opened: an address without a scheme is a web address; anything that
    // is not http, https or mailto gives an empty URL.
    static QUrl ResolveUrl(const QString& text);

signals:
    void linkOpened(const QUrl& url);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Hands the address to the desktop; tests replace it.
    virtual bool OpenUrl(const QUrl& url);

private:
    QString m_strUrl;
    COLORREF m_crBackGround = RGB(255, 255, 255);
    COLORREF m_crNormal = RGB(39, 134, 228);
    COLORREF m_crHover = RGB(205, 0, 0);
    COLORREF m_crVisited = RGB(153, 0, 0);
    bool m_bHovering = false;
    bool m_bVisited = false;
};
