/*
 * Lets the user drag a bar across its parent and reports to a sink. A left press records where in
 * the bar the pointer took hold, each move turns the pointer into a new bar position held within
 * the range, and the release ends the drag. The sink hears of the start and of each real change of
 * position; its return values are not used.
 */
#include "kits/skinkit/SkinSplitter.h"

#include "kits/skinkit/SkinWndObject.h"

#include <QMouseEvent>
#include <QPainter>

CSkinSplitter::CSkinSplitter(enSplitterType type, ISplitterSink* pSink, QWidget* parent)
    : QWidget(parent), m_Type(type), m_pSink(pSink) {
    setCursor(type == SplitterType_Vor ? Qt::SplitHCursor : Qt::SplitVCursor);
}

void CSkinSplitter::SetSplitterRange(int nLow, int nHigh) {
    // The limits may come in either order; std::clamp in mouseMoveEvent requires the lower one
    // first.
    m_nLow = std::min(nLow, nHigh);
    m_nHigh = std::max(nLow, nHigh);
}

void CSkinSplitter::EnableSplitter(bool bEnable) {
    m_bEnabled = bEnable;
    setCursor(!bEnable ? Qt::ArrowCursor : m_Type == SplitterType_Vor ? Qt::SplitHCursor : Qt::SplitVCursor);
}

void CSkinSplitter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const tagSkinWndAttribute& skin = CSkinWndObject::m_SkinAttribute;
    p.fillRect(rect(), ColorFromRef(skin.crBackGround));
    // A column (or row) of grip dots in the middle.
    const QColor dot = ColorFromRef(skin.crBorder).darker(115);
    const QPoint c = rect().center();
    // Five dots of 2 by 2 pixels, at offsets -10, -5, 0, 5 and 10 from the centre.
    for (int i = -2; i <= 2; ++i) {
        const QPoint at = m_Type == SplitterType_Vor ? QPoint(c.x() - 1, c.y() + i * 5) : QPoint(c.x() + i * 5, c.y() - 1);
        p.fillRect(QRect(at, QSize(2, 2)), dot);
    }
}

void CSkinSplitter::mousePressEvent(QMouseEvent* event) {
    if (!m_bEnabled || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_bDragging = true;
    m_nGrab = m_Type == SplitterType_Vor ? int(event->position().x()) : int(event->position().y());
    if (m_pSink != nullptr) m_pSink->OnSplitterEvent();
}

void CSkinSplitter::mouseMoveEvent(QMouseEvent* event) {
    if (!m_bDragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // The bar moves under the pointer during the drag, so positions are worked out in the parent's
    // coordinates. With a grab at 2 and the pointer at 150, the bar wants 148; a range of 100 to
    // 140 holds it at 140.
    const QPoint inParent = mapToParent(event->position().toPoint());
    const int wanted = (m_Type == SplitterType_Vor ? inParent.x() : inParent.y()) - m_nGrab;
    // The initial range of 0 to 0 means no limit, whereas equal limits other than 0 pin the bar to
    // that place.
    const int position = m_nHigh > m_nLow || m_nLow != 0 ? std::clamp(wanted, m_nLow, m_nHigh) : wanted;
    const int current = m_Type == SplitterType_Vor ? x() : y();
    if (position == current) return;
    if (m_Type == SplitterType_Vor)
        move(position, y());
    else
        move(x(), position);
    if (m_pSink != nullptr) m_pSink->OnSplitterMoved();
}

void CSkinSplitter::mouseReleaseEvent(QMouseEvent* event) {
    if (m_bDragging && event->button() == Qt::LeftButton) {
        m_bDragging = false;
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
