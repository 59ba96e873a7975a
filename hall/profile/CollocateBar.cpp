/*
 * Draws a vertical column of image buttons and switches between the setting pages they stand for.
 * A page's place in the item array is also its button index, and three such indexes (active,
 * hovered, pressed) drive both painting and clicking, with COLLOCATE_NONE for none. A mouse move
 * sets the hovered index, a press copies it to the pressed one, and a release over the same button
 * calls SwitchTo. Create has to run before pages are added, because it empties the array. Pages
 * are children of the bar's parent and get their windows on first use.
 */
#include "hall/profile/CollocateBar.h"

#include "hall/program/Globals.h"
#include "hall/profile/CollocateItem.h"
#include "kits/sharekit/ResData.h"
#include "kits/skinkit/SkinDpi.h"
#include "kits/skinkit/SkinTypes.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace {

// A COLORREF holds blue in the high byte, so this is red DF, green EC and blue F6.
constexpr COLORREF kBarColour = 0xF6ECDF;

QCursor ButtonCursor() {
    const QPixmap pixmap(QStringLiteral(":/res/cursor/%1.png").arg(IDC_COLLOCATE_CURSOR));
    if (pixmap.isNull()) return QCursor(Qt::PointingHandCursor);
    return QCursor(pixmap, 0, 0);
}

}  // namespace

CCollocateBar::CCollocateBar(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt sends moves only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // Tells Qt not to clear the background first, which holds because paintEvent covers the whole
    // widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CCollocateBar::~CCollocateBar() = default;

bool CCollocateBar::Create(QWidget* parent, const QRect& rect) {
    setParent(parent);
    setGeometry(rect);
    OnCreate();
    show();
    return true;
}

void CCollocateBar::OnCreate() {
    m_bMouseTracking = 0;
    m_wItemDown = m_wItemHover = m_wActiveItem = COLLOCATE_NONE;
    m_rcItemRect = QRect();
    m_CollocateItemArray.RemoveAll();
    CResData* res = g_GlobalUnits.m_pResData;
    // Without resources the bar still works as a widget but gets no button image.
    if (res == nullptr || !res->IsLoaded()) return;
    unsigned long size = 0;
    const std::string name = skin::DpiImageName("Frame\\COLLOCATE_BAR_BT.png", skin::ScreenDpiX(this));
    if (const unsigned char* bytes = res->ReadData(name, size)) SetButtonImage(bytes, static_cast<long>(size));
}

bool CCollocateBar::SetButtonImage(const void* pBytes, long lSize) {
    if (!m_ImageButton.LoadImage(pBytes, lSize)) return false;
    // The image holds three states side by side and two rows of pictures. At 300 by 80 pixels one
    // button is 100 by 40.
    m_nButtonWidth = m_ImageButton.GetWidth() / 3;
    m_nButtonHeight = m_ImageButton.GetHeight() / 2;
    update();
    return true;
}

bool CCollocateBar::AddItem(CCollocateItem* pItem) {
    m_CollocateItemArray.Add(pItem);
    update();
    return true;
}

void CCollocateBar::SetItemRect(const QRect& rcItemRect) {
    m_rcItemRect = rcItemRect;
    for (int i = 0; i < m_CollocateItemArray.GetCount(); ++i) {
        CCollocateItem* item = m_CollocateItemArray.GetAt(i);
        // Pages without a window are left out here; SwitchTo gives them the stored rectangle when
        // it creates them.
        if (item != nullptr && item->HasWindow()) item->setGeometry(m_rcItemRect);
    }
}

CCollocateItem* CCollocateBar::GetActiveItem() const {
    // Also covers the case of no active page, since COLLOCATE_NONE is taken to lie beyond any real
    // index.
    if (m_wActiveItem >= m_CollocateItemArray.GetCount()) return nullptr;
    return m_CollocateItemArray.GetAt(m_wActiveItem);
}

// Returns true if the page is active afterwards, also when it already was. The current page can
// refuse through CanLeaveItem, and then nothing changes.
bool CCollocateBar::SwitchTo(CCollocateItem* pItem) {
    if (pItem == nullptr) return false;
    CCollocateItem* active = GetActiveItem();
    if (active != nullptr) {
        if (active == pItem) return true;
        if (!active->CanLeaveItem()) return false;
    }
    int index = -1;
    for (int i = 0; i < m_CollocateItemArray.GetCount(); ++i) {
        if (m_CollocateItemArray.GetAt(i) == pItem) {
            index = i;
            break;
        }
    }
    if (index < 0) return false;
    // The window is made and filled at the first visit only, so later visits find the page as it
    // was left.
    if (!pItem->HasWindow()) {
        pItem->Create(parentWidget());
        pItem->setGeometry(m_rcItemRect);
        pItem->ReloadItem();
    }
    m_wActiveItem = static_cast<WORD>(index);
    pItem->show();
    pItem->setFocus();
    // The old page is hidden after the new one is shown, so the area is never empty in between.
    if (active != nullptr && active->HasWindow()) active->hide();
    repaint();
    return true;
}

WORD CCollocateBar::HitTest(const QPoint& point) const {
    const int left = (width() - m_nButtonWidth) / 2;
    const int right = (width() + m_nButtonWidth) / 2;
    // The right edge is exclusive. The height test also keeps the division below from dividing by
    // zero. With a width of 120 and buttons of 100 by 40, x runs from 10 to 109, and y 85 gives
    // index 2.
    if (point.x() < left || point.x() >= right || point.y() < 0 || m_nButtonHeight <= 0) return COLLOCATE_NONE;
    const int index = point.y() / m_nButtonHeight;
    if (index >= m_CollocateItemArray.GetCount()) return COLLOCATE_NONE;
    return static_cast<WORD>(index);
}

void CCollocateBar::paintEvent(QPaintEvent*) {
    // Off screen first, then one copy: no flicker while the buttons change.
    QPixmap buffer(size());
    buffer.fill(ColorFromRef(kBarColour));
    {
        QPainter dc(&buffer);
        const int x = (width() - m_nButtonWidth) / 2;
        for (int i = 0; i < m_CollocateItemArray.GetCount(); ++i) {
            if (m_nButtonWidth <= 0 || m_nButtonHeight <= 0) break;
            const CCollocateItem* item = m_CollocateItemArray.GetAt(i);
            int column = 0;
            // Active and pressed share a column and win over hovering, so the active button does
            // not change under the mouse.
            if (i == m_wActiveItem || i == m_wItemDown)
                column = 1;
            else if (i == m_wItemHover)
                column = 2;
            const int row = item != nullptr ? item->m_cbImageIndex : 0;
            m_ImageButton.DrawImage(&dc, x, i * m_nButtonHeight, m_nButtonWidth, m_nButtonHeight, column * m_nButtonWidth,
                                    row * m_nButtonHeight);
        }
    }
    QPainter(this).drawPixmap(0, 0, buffer);
}

void CCollocateBar::UpdateCursor(const QPoint& point) {
    if (HitTest(point) != COLLOCATE_NONE)
        setCursor(ButtonCursor());
    else
        unsetCursor();
}

void CCollocateBar::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const WORD hover = HitTest(point);
    // Repaints only when the button changes, not for every pixel moved.
    if (hover != m_wItemHover) {
        m_wItemHover = hover;
        repaint();
    }
    // Qt reports the leave by itself; the flag marks that one is due.
    if (m_bMouseTracking == 0) m_bMouseTracking = 1;
    UpdateCursor(point);
}

void CCollocateBar::leaveEvent(QEvent*) {
    if (m_bMouseTracking == 0) return;
    m_bMouseTracking = 0;
    m_wItemHover = COLLOCATE_NONE;
    update();
}

void CCollocateBar::mousePressEvent(QMouseEvent* event) {
    setFocus();
    if (event->button() != Qt::LeftButton) return;
    // Pressing the active button does nothing. The grab makes sure that the release arrives here
    // even if the mouse has left the bar.
    if (m_wItemHover != COLLOCATE_NONE && m_wItemHover != m_wActiveItem) {
        grabMouse();
        m_wItemDown = m_wItemHover;
        repaint();
    }
}

void CCollocateBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // While captured, moves outside the bar still update the hover button.
    m_wItemHover = HitTest(event->position().toPoint());
    // Releasing over another button or outside cancels the click.
    if (m_wItemDown != COLLOCATE_NONE && m_wItemHover == m_wItemDown && m_wItemDown < m_CollocateItemArray.GetCount())
        SwitchTo(m_CollocateItemArray.GetAt(m_wItemDown));
    // Runs whether or not the switch was made, so the grab always ends with the press.
    if (m_wItemDown != COLLOCATE_NONE) {
        releaseMouse();
        m_wItemDown = COLLOCATE_NONE;
        repaint();
    }
}

void CCollocateBar::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // The close request is queued, so it runs after this handler has returned. Qt deletes the
        // posted event.
        if (parentWidget() != nullptr) QCoreApplication::postEvent(parentWidget(), new QCloseEvent);
        return;
    }
    QWidget::keyPressEvent(event);
}
