#include "kits/skinkit/SkinTreeCtrl.h"

#include "kits/skinkit/SkinAttribute.h"
#include "kits/skinkit/SkinImage.h"
#include "kits/skinkit/SkinText.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr int kImageRole = Qt::UserRole + 0x51;   // QImage: the item's own bitmap, keyed
constexpr int kIndexRole = Qt::UserRole + 0x52;   // int: index into the image list
constexpr int kIndent = 18;
constexpr int kImageSize = 18;

// Every row has the tree's item height.
class CRowDelegate final : public QStyledItemDelegate {
public:
    explicit CRowDelegate(const CSkinTreeCtrl* tree) : QStyledItemDelegate(const_cast<CSkinTreeCtrl*>(tree)), m_pTree(tree) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(m_pTree->GetItemHeight());
        return size;
    }

private:
    const CSkinTreeCtrl* m_pTree;
};

}  // namespace

CSkinTreeCtrl::CSkinTreeCtrl(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setIndentation(kIndent);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setItemDelegate(new CRowDelegate(this));
    setFont(CSkinAttribute::m_DefaultFont);
    setExpandsOnDoubleClick(false);
    header()->setStretchLastSection(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    setPalette(pal);
}

CSkinTreeCtrl::~CSkinTreeCtrl() = default;

bool CSkinTreeCtrl::InsertItemEx(HTREEITEM hItem, const char* lpszText, const QImage& bitmap, COLORREF key) {
    return InsertItemEx(hItem, skin::FromGbk(lpszText), bitmap, key);
}

bool CSkinTreeCtrl::InsertItemEx(HTREEITEM hItem, const QString& text, const QImage& bitmap, COLORREF key) {
    if (hItem == nullptr) return false;
    hItem->setText(0, text);
    return SetItemBitmap(hItem, bitmap, key);
}

bool CSkinTreeCtrl::InsertItemEx2(HTREEITEM hItem, const char* lpszText, int nImage, COLORREF key) {
    return InsertItemEx2(hItem, skin::FromGbk(lpszText), nImage, key);
}

bool CSkinTreeCtrl::InsertItemEx2(HTREEITEM hItem, const QString& text, int nImage, COLORREF) {
    if (hItem == nullptr) return false;
    if (hItem->text(0) != text) hItem->setText(0, text);
    // Only an item that carries a bitmap needs it taken off; an item keeps no empty value.
    if (hItem->data(0, kImageRole).isValid()) hItem->setData(0, kImageRole, QVariant());
    hItem->setData(0, kIndexRole, nImage);
    viewport()->update();
    return true;
}

bool CSkinTreeCtrl::SetItemBitmap(HTREEITEM hItem, const QImage& bitmap, COLORREF key) {
    if (hItem == nullptr) return false;
    hItem->setData(0, kImageRole, bitmap.isNull() ? QVariant() : QVariant(CSkinImage::KeyedCopy(bitmap, key)));
    viewport()->update();
    return true;
}

void CSkinTreeCtrl::EnableItemImgBk(BOOL bEnable) {
    m_bItemImgBk = bEnable != FALSE;
    viewport()->update();
}

void CSkinTreeCtrl::SetItemBackgroudBitmap(const QImage& normal, const QImage& expanded) {
    m_ItemBack = CSkinImage::KeyedCopy(normal, SKIN_KEY_COLOR);
    m_ItemBackExpanded = CSkinImage::KeyedCopy(expanded, SKIN_KEY_COLOR);
    viewport()->update();
}

void CSkinTreeCtrl::SetExpandBitmap(const QImage& expand, const QImage& collapse, COLORREF key) {
    m_Expand = CSkinImage::KeyedCopy(expand, key);
    m_Collapse = CSkinImage::KeyedCopy(collapse, key);
    viewport()->update();
}

void CSkinTreeCtrl::SetRowLineColor(COLORREF colour) { m_crRowLine = colour; viewport()->update(); }

void CSkinTreeCtrl::SetItemColor(COLORREF crHover, COLORREF crSelected) {
    m_crHover = crHover;
    m_crSelected = crSelected;
    viewport()->update();
}

void CSkinTreeCtrl::SetItemHeight(int nHeight) {
    m_nItemHeight = std::max(1, nHeight);
    Calculate();
}

void CSkinTreeCtrl::SetImageList(std::vector<QImage> images, COLORREF key) {
    m_Images.clear();
    for (const QImage& image : images) m_Images.push_back(CSkinImage::KeyedCopy(image, key));
    viewport()->update();
}

int CSkinTreeCtrl::AddImage(const QImage& image, COLORREF key) {
    m_Images.push_back(CSkinImage::KeyedCopy(image, key));
    return int(m_Images.size()) - 1;
}

void CSkinTreeCtrl::Calculate() {
    doItemsLayout();
    updateGeometries();
    viewport()->update();
}

int CSkinTreeCtrl::Depth(const QTreeWidgetItem* item) const {
    int depth = 0;
    for (const QTreeWidgetItem* p = item ? item->parent() : nullptr; p != nullptr; p = p->parent()) ++depth;
    return depth;
}

const QImage* CSkinTreeCtrl::ItemImage(const QTreeWidgetItem* item) const {
    static thread_local QImage own;
    const QVariant bitmap = item->data(0, kImageRole);
    if (bitmap.isValid()) {
        own = bitmap.value<QImage>();
        return &own;
    }
    const QVariant index = item->data(0, kIndexRole);
    if (index.isValid()) {
        const int i = index.toInt();
        if (i >= 0 && i < int(m_Images.size())) return &m_Images[size_t(i)];
    }
    return nullptr;
}

QRect CSkinTreeCtrl::GetItemGlyphRect(HTREEITEM hItem) const {
    const QRect row = visualItemRect(hItem);
    if (row.isEmpty()) return QRect();
    const int left = Depth(hItem) * kIndent - horizontalOffset();
    const QSize glyph = m_Expand.isNull() ? QSize(9, 9) : m_Expand.size();
    return QRect(left + (kIndent - glyph.width()) / 2, row.top() + (row.height() - glyph.height()) / 2, glyph.width(),
                 glyph.height());
}

QRect CSkinTreeCtrl::GetItemImageRect(HTREEITEM hItem) const {
    const QRect row = visualItemRect(hItem);
    if (row.isEmpty()) return QRect();
    const int left = (Depth(hItem) + 1) * kIndent - horizontalOffset() + 2;
    return QRect(left, row.top() + (row.height() - kImageSize) / 2, kImageSize, kImageSize);
}

void CSkinTreeCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QTreeWidgetItem* item = itemFromIndex(index);
    if (item == nullptr) return;
    const QRect row(0, option.rect.top(), viewport()->width(), option.rect.height());
    const bool selected = selectionModel() != nullptr && selectionModel()->isSelected(index);
    const bool expanded = item->isExpanded();
    painter->save();
    painter->fillRect(row, Qt::white);
    if (m_bItemImgBk && item->parent() == nullptr && !m_ItemBack.isNull()) {
        const QImage& back = expanded && !m_ItemBackExpanded.isNull() ? m_ItemBackExpanded : m_ItemBack;
        painter->drawImage(row, back);
    }
    if (selected)
        painter->fillRect(row, ColorFromRef(m_crSelected));
    else if (item == m_pHoverItem)
        painter->fillRect(row, ColorFromRef(m_crHover));
    painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), ColorFromRef(m_crRowLine));

    if (item->childCount() > 0) {
        const QImage& glyph = expanded ? m_Collapse : m_Expand;
        const QRect at = GetItemGlyphRect(item);
        if (!glyph.isNull()) {
            painter->drawImage(at.topLeft(), glyph);
        } else {
            // No glyph bitmaps: a small plus or minus in a box.
            painter->setPen(QColor(150, 158, 168));
            painter->drawRect(at.adjusted(0, 0, -1, -1));
            painter->fillRect(QRect(at.left() + 2, at.center().y(), at.width() - 4, 1), ColorFromRef(m_crItemText));
            if (!expanded)
                painter->fillRect(QRect(at.center().x(), at.top() + 2, 1, at.height() - 4), ColorFromRef(m_crItemText));
        }
    }
    int textLeft = (Depth(item) + 1) * kIndent - horizontalOffset() + 2;
    if (const QImage* image = ItemImage(item)) {
        const QRect at = GetItemImageRect(item);
        painter->drawImage(QPoint(at.left(), at.top() + (kImageSize - image->height()) / 2), *image);
        textLeft = at.right() + 5;
    }
    painter->setFont(item->font(0));
    painter->setPen(ColorFromRef(selected ? m_crSelectedText : m_crItemText));
    const QRect textArea(textLeft, row.top(), row.right() - textLeft - 4, row.height());
    painter->drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      painter->fontMetrics().elidedText(item->text(0), Qt::ElideRight, std::max(0, textArea.width())));
    painter->restore();
}

void CSkinTreeCtrl::mouseMoveEvent(QMouseEvent* event) {
    QTreeWidgetItem* hover = itemAt(event->position().toPoint());
    if (hover != m_pHoverItem) {
        m_pHoverItem = hover;
        viewport()->update();
    }
    QTreeWidget::mouseMoveEvent(event);
}

void CSkinTreeCtrl::leaveEvent(QEvent* event) {
    if (m_pHoverItem != nullptr) {
        m_pHoverItem = nullptr;
        viewport()->update();
    }
    QTreeWidget::leaveEvent(event);
}

void CSkinTreeCtrl::DeleteAllItems() {
    m_pHoverItem = nullptr;
    clear();
}
