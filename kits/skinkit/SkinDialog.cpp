/*
 * Runs a frameless dialog that paints its own caption and border and handles its own dragging.
 * Create, DoModal and showEvent all lead to OnInitDialog, and m_bInitialized lets only the first
 * of them through. That step sets the caption height from the dpi and builds the close button,
 * which PlaceCloseButton puts back in its corner after a resize or a caption change. Painting goes
 * through two virtual calls, the frame first and then the client area.
 */
#include "kits/skinkit/SkinDialog.h"

#include "kits/skinkit/SkinButton.h"
#include "kits/skinkit/SkinDpi.h"
#include "kits/skinkit/SkinWndObject.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

CSkinDialog::CSkinDialog(UINT nIDTemplate, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_nIDTemplate(nIDTemplate),
      m_DialogUnits(QString::fromUtf16(u"宋体"), 9) {
    setFont(CSkinAttribute::m_DefaultFont);
    // Qt no longer erases the background, so painting must cover each pixel. An override of
    // DrawClientArea therefore has to fill its whole area.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CSkinDialog::~CSkinDialog() = default;

void CSkinDialog::SetDialogFont(const QString& face, int pointSize) {
    // Rectangles already mapped are not recalculated, so set the font before calling
    // MapDialogRect.
    m_DialogUnits = CDialogUnits(face, pointSize, logicalDpiY());
    setFont(m_DialogUnits.GetFont());
}

QRect CSkinDialog::MapDialogRect(int x, int y, int width, int height) const {
    return m_DialogUnits.MapDialogRect(x, y, width, height);
}

void CSkinDialog::SetCaptionHeight(int nHeight) {
    m_nCaptionHeight = std::max(0, nHeight);
    PlaceCloseButton();
    update();
}

bool CSkinDialog::OnInitDialog() {
    const int dpi = skin::ScreenDpiX(this);
    // Replaces any height set earlier, so SetCaptionHeight lasts only when called after this. At
    // 144 dpi the height is 28 * 144 / 96 = 42.
    m_nCaptionHeight = 28 * dpi / 96;
    if (m_pCloseButton == nullptr) {
        m_pCloseButton = new CSkinButton(this);
        m_pCloseButton->setFocusPolicy(Qt::NoFocus);
        // Goes through the virtual OnCancel, so a subclass can change what the close button does.
        connect(m_pCloseButton, &QPushButton::clicked, this, [this] { OnCancel(); });
    }
    unsigned long size = 0;
    unsigned char* face = CSkinWndObject::ReadSkinData(skin::DpiImageName("Frame\\FRAME_CLOSE.bmp", dpi), size);
    // Missing bytes and bytes that cannot be decoded both end in the plain button. On success
    // SetButtonImage has already sized the button to its frame.
    if (face == nullptr || !m_pCloseButton->SetButtonImage(face, static_cast<long>(size), false)) {
        // Without the pack: a plain button with the cross as its caption.
        m_pCloseButton->setText(QString::fromUtf16(u"×"));
        m_pCloseButton->resize(28 * dpi / 96, 24 * dpi / 96);
    }
    PlaceCloseButton();
    return true;
}

bool CSkinDialog::Create() {
    if (!m_bInitialized) {
        // Set before the call, so that showing the dialog from within OnInitDialog does not start
        // it again.
        m_bInitialized = true;
        return OnInitDialog();
    }
    return true;
}

int CSkinDialog::DoModal() {
    // Done before exec so the dialog is built before it appears; the showEvent that follows finds
    // the flag set.
    Create();
    return exec();
}

void CSkinDialog::showEvent(QShowEvent* event) {
    Create();
    QDialog::showEvent(event);
}

void CSkinDialog::OnCancel() { reject(); }

void CSkinDialog::PlaceCloseButton() {
    if (m_pCloseButton == nullptr) return;
    // The one-pixel gap leaves the frame line visible: in a dialog 400 wide, a button 28 wide sits
    // at x = 371 and ends at 398.
    m_pCloseButton->move(width() - m_pCloseButton->width() - 1, 1);
    m_pCloseButton->raise();
}

void CSkinDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    PlaceCloseButton();
}

// Leaves one pixel for the frame at the left, right and bottom. A 400 x 300 dialog with a caption
// of 28 gives 398 x 271 at (1, 28).
QRect CSkinDialog::GetClientArea() const { return QRect(1, m_nCaptionHeight, width() - 2, height() - m_nCaptionHeight - 1); }

void CSkinDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawSkinFrame(&painter);
    DrawClientArea(&painter, GetClientArea());
}

void CSkinDialog::DrawSkinFrame(QPainter* pDC) {
    const tagSkinWndAttribute& skin = CSkinWndObject::m_SkinAttribute;
    const QRect caption(0, 0, width(), m_nCaptionHeight);
    QLinearGradient band(caption.topLeft(), caption.bottomLeft());
    band.setColorAt(0, ColorFromRef(skin.crCaptionTop));
    band.setColorAt(1, ColorFromRef(skin.crCaptionBottom));
    pDC->fillRect(caption, band);
    pDC->save();
    pDC->setPen(ColorFromRef(skin.crCaptionText));
    QFont title = font();
    title.setBold(true);
    pDC->setFont(title);
    const int closeWidth = m_pCloseButton ? m_pCloseButton->width() : 0;
    // The 16 in the elide width is the 10 pixels at the left plus the 6 before the close button,
    // so the text is cut to the rectangle it is drawn in.
    pDC->drawText(caption.adjusted(10, 0, -closeWidth - 6, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                  pDC->fontMetrics().elidedText(windowTitle(), Qt::ElideRight, std::max(0, width() - closeWidth - 16)));
    pDC->setPen(ColorFromRef(skin.crCaptionBottom));
    pDC->setBrush(Qt::NoBrush);
    // Drawn after the band, so the outline also runs over the caption's edges.
    pDC->drawRect(rect().adjusted(0, 0, -1, -1));
    pDC->restore();
}

void CSkinDialog::DrawClientArea(QPainter* pDC, const QRect& area) {
    pDC->fillRect(area, ColorFromRef(CSkinWndObject::m_SkinAttribute.crBackGround));
}

void CSkinDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && event->position().y() < m_nCaptionHeight) {
        // The window system moves the window when it can; elsewhere we follow the mouse.
        if (windowHandle() != nullptr && windowHandle()->startSystemMove()) return;
        m_bDragging = true;
        // The grab point inside the window: a press at (500, 310) on a window at (480, 300) gives
        // (20, 10), and a move to (520, 330) puts the window at (500, 320).
        m_ptDragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
        return;
    }
    QDialog::mousePressEvent(event);
}

void CSkinDialog::mouseMoveEvent(QMouseEvent* event) {
    if (m_bDragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_ptDragOffset);
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void CSkinDialog::mouseReleaseEvent(QMouseEvent* event) {
    if (m_bDragging && event->button() == Qt::LeftButton) {
        m_bDragging = false;
        return;
    }
    QDialog::mouseReleaseEvent(event);
}
