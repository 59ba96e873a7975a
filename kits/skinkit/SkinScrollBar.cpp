/*
 * Builds one style sheet from the window's skin colour and two fixed thumb colours, and sets it on
 * both scroll bars of a scroll area.
 */
#include "kits/skinkit/SkinScrollBar.h"

#include "kits/skinkit/SkinWndObject.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace {

QString Hex(COLORREF c) { return ColorFromRef(c).name(QColor::HexRgb); }

}  // namespace

// The colour is read at the time of the call, so a control styled earlier needs another call after
// the skin attributes change.
bool CSkinScrollBar::InitScrollBar(QWidget* pWnd) {
    auto* area = qobject_cast<QAbstractScrollArea*>(pWnd);
    if (area == nullptr) return false;
    const tagSkinWndAttribute& skin = CSkinWndObject::m_SkinAttribute;
    // The first arg call fills %1 to %3 together and the second fills %4. The 12 pixel bar less a
    // 2 pixel margin on each side leaves a thumb 8 pixels thick, which the 4 pixel radius rounds
    // to half circles at its ends.
    const QString sheet = QStringLiteral(
                              "QScrollBar:vertical { background: %1; width: %4px; margin: 0; border: none; }"
                              "QScrollBar:horizontal { background: %1; height: %4px; margin: 0; border: none; }"
                              "QScrollBar::handle { background: %2; border-radius: 4px; margin: 2px; }"
                              "QScrollBar::handle:vertical { min-height: 24px; }"
                              "QScrollBar::handle:horizontal { min-width: 24px; }"
                              "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: %3; }"
                              "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }"
                              "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
                              .arg(Hex(skin.crBackGround), Hex(RGB(168, 186, 208)), Hex(RGB(60, 149, 213)))
                              .arg(kThickness);
    area->verticalScrollBar()->setStyleSheet(sheet);
    area->horizontalScrollBar()->setStyleSheet(sheet);
    return true;
}
