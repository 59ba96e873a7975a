/*
 * Paints the client area as a bordered white panel on the frame colour, while the base class still
 * draws the caption and outer frame.
 */
#include "kits/skinkit/SkinDialogEx.h"

#include "kits/skinkit/SkinWndObject.h"

#include <QPainter>

CSkinDialogEx::CSkinDialogEx(UINT nIDTemplate, QWidget* parent) : CSkinDialog(nIDTemplate, parent) {}

void CSkinDialogEx::DrawClientArea(QPainter* pDC, const QRect& area) {
    const tagSkinWndAttribute& skin = CSkinWndObject::m_SkinAttribute;
    pDC->fillRect(area, ColorFromRef(skin.crBackFrame));
    const QRect panel = area.adjusted(kPanelMargin, kPanelMargin, -kPanelMargin, -kPanelMargin);
    pDC->save();
    pDC->setPen(ColorFromRef(skin.crBorder));
    pDC->setBrush(QColor(255, 255, 255));
    // One pixel less each way keeps the border inside the panel.
    pDC->drawRect(panel.adjusted(0, 0, -1, -1));
    pDC->restore();
}
