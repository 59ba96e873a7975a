/*
 * Shows a tree whose nodes live in a CSkinTreeModel and translates between node handles and the
 * indexes QTreeView works with. Setters write text, boldness and picture numbers straight into a
 * node and repaint; drawRow later reads them and paints the whole row itself. Pictures are held
 * here as keyed copies, and nodes refer to them by position. The hovered node is remembered
 * between mouse events as a plain pointer, so it must be dropped before the nodes are cleared.
 */
#include "kits/skinkit/SkinTreeCtrl.h"

#include "kits/skinkit/SkinAttribute.h"
#include "kits/skinkit/SkinImage.h"
#include "kits/skinkit/SkinText.h"
#include "kits/skinkit/SkinTreeModel.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Serves both as the view's indentation and in the glyph, picture and text positions computed
// below, so painting and layout agree.
constexpr int kIndent = 18;
constexpr int kImageSize = 18;

// Every row has the tree's item height.
class CRowDelegate final : public QStyledItemDelegate {
public:
    // The const is cast away just to make the tree the delegate's QObject parent, which deletes it
    // along with the tree.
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

CSkinTreeCtrl::CSkinTreeCtrl(QWidget* parent) : QTreeView(parent), m_pModel(new CSkinTreeModel(this)) {
    setModel(m_pModel);
    header()->setSectionsClickable(false);
    setHeaderHidden(true);
    setIndentation(kIndent);
    setRootIsDecorated(true);
    // The view may measure one row and use its height for the rest, which holds because the
    // delegate gives all rows the same height.
    setUniformRowHeights(true);
    // Without tracking, move events arrive only while a button is held, and the hover colour would
    // not follow the pointer.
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

HTREEITEM CSkinTreeCtrl::InsertItem(const QString& text, HTREEITEM hParent) { return m_pModel->Append(hParent, text); }

int CSkinTreeCtrl::GetChildCount(HTREEITEM hParent) const { return m_pModel->ChildCount(hParent); }

HTREEITEM CSkinTreeCtrl::GetChildItem(HTREEITEM hParent, int nIndex) const { return m_pModel->Child(hParent, nIndex); }

// The rows are drawn from the items themselves, so a change repaints rather than tells the model.
bool CSkinTreeCtrl::SetItemText(HTREEITEM hItem, const QString& text) {
    if (hItem == nullptr) return false;
    hItem->SetText(text);
    viewport()->update();
    return true;
}

bool CSkinTreeCtrl::SetItemData(HTREEITEM hItem, void* pData) {
    if (hItem == nullptr) return false;
    // The pointer is not painted, so no repaint is needed here.
    hItem->m_pData = pData;
    return true;
}

bool CSkinTreeCtrl::SetItemBold(HTREEITEM hItem, bool bBold) {
    if (hItem == nullptr) return false;
    hItem->m_bBold = bBold;
    viewport()->update();
    return true;
}

bool CSkinTreeCtrl::Expand(HTREEITEM hItem, bool bExpand) {
    if (hItem == nullptr) return false;
    setExpanded(IndexFromItem(hItem), bExpand);
    return true;
}

bool CSkinTreeCtrl::IsExpanded(HTREEITEM hItem) const { return hItem != nullptr && isExpanded(IndexFromItem(hItem)); }

// Returns the view's current item, or null if there is none; drawRow takes its highlight from the
// selection model instead.
HTREEITEM CSkinTreeCtrl::GetSelectedItem() const { return ItemFromIndex(currentIndex()); }

bool CSkinTreeCtrl::SelectItem(HTREEITEM hItem) {
    if (hItem == nullptr) return false;
    setCurrentIndex(IndexFromItem(hItem));
    return true;
}

void CSkinTreeCtrl::EnsureVisible(HTREEITEM hItem) {
    // scrollTo also expands collapsed ancestors, so this can change which branches are open.
    if (hItem != nullptr) scrollTo(IndexFromItem(hItem));
}

QRect CSkinTreeCtrl::GetItemRect(HTREEITEM hItem) const {
    // An item inside a collapsed branch has no row, and its rectangle comes back empty.
    return hItem != nullptr ? visualRect(IndexFromItem(hItem)) : QRect();
}

HTREEITEM CSkinTreeCtrl::HitTest(const QPoint& point) const { return ItemFromIndex(indexAt(point)); }

HTREEITEM CSkinTreeCtrl::ItemFromIndex(const QModelIndex& index) const {
    // An index from another model would not refer to a node of this tree, so it gives null.
    return index.isValid() && index.model() == m_pModel ? CSkinTreeModel::ItemOf(index) : nullptr;
}

QModelIndex CSkinTreeCtrl::IndexFromItem(HTREEITEM hItem) const { return m_pModel->IndexOf(hItem); }

bool CSkinTreeCtrl::InsertItemEx(HTREEITEM hItem, const char* lpszText, const QImage& bitmap, COLORREF key) {
    return InsertItemEx(hItem, skin::FromGbk(lpszText), bitmap, key);
}

// No node is created here: hItem must already exist, and its text and own picture are replaced. A
// null bitmap removes the own picture.
bool CSkinTreeCtrl::InsertItemEx(HTREEITEM hItem, const QString& text, const QImage& bitmap, COLORREF key) {
    if (hItem == nullptr) return false;
    hItem->SetText(text);
    return SetItemBitmap(hItem, bitmap, key);
}

bool CSkinTreeCtrl::InsertItemEx2(HTREEITEM hItem, const char* lpszText, int nImage, COLORREF key) {
    return InsertItemEx2(hItem, skin::FromGbk(lpszText), nImage, key);
}

// The key colour is unused, since listed images were keyed when they entered the list. The item's
// own bitmap is switched off because ItemImage would prefer it to the list number.
bool CSkinTreeCtrl::InsertItemEx2(HTREEITEM hItem, const QString& text, int nImage, COLORREF) {
    if (hItem == nullptr) return false;
    hItem->SetText(text);
    hItem->m_nBitmap = -1;
    hItem->m_nImage = nImage;
    viewport()->update();
    return true;
}

// Each item with its own picture owns one slot in m_ItemBitmaps. The first such item gets slot 0
// and the next slot 1; a new picture for the first overwrites slot 0. Removing a picture only
// detaches the slot, because erasing it would shift the positions other items hold.
bool CSkinTreeCtrl::SetItemBitmap(HTREEITEM hItem, const QImage& bitmap, COLORREF key) {
    if (hItem == nullptr) return false;
    if (bitmap.isNull()) {
        hItem->m_nBitmap = -1;
    } else if (hItem->m_nBitmap >= 0) {
        m_ItemBitmaps[size_t(hItem->m_nBitmap)] = CSkinImage::KeyedCopy(bitmap, key);
    } else {
        hItem->m_nBitmap = int(m_ItemBitmaps.size());
        m_ItemBitmaps.push_back(CSkinImage::KeyedCopy(bitmap, key));
    }
    viewport()->update();
    return true;
}

void CSkinTreeCtrl::EnableItemImgBk(BOOL bEnable) {
    m_bItemImgBk = bEnable != FALSE;
    viewport()->update();
}

// Drawn on top-level rows while EnableItemImgBk is on. A null image stays null when keyed, so
// without an expanded picture drawRow falls back to the normal one.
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
    // A height below 1 is raised to 1. The delegate's size hint is read during layout, so the rows
    // have to be laid out again.
    m_nItemHeight = std::max(1, nHeight);
    Calculate();
}

void CSkinTreeCtrl::SetImageList(std::vector<QImage> images, COLORREF key) {
    // Items keep their numbers: after a change of list, a number shows whatever image now has that
    // position, or none if it is past the end.
    m_Images.clear();
    for (const QImage& image : images) m_Images.push_back(CSkinImage::KeyedCopy(image, key));
    viewport()->update();
}

int CSkinTreeCtrl::AddImage(const QImage& image, COLORREF key) {
    m_Images.push_back(CSkinImage::KeyedCopy(image, key));
    return int(m_Images.size()) - 1;
}

void CSkinTreeCtrl::Calculate() {
    // The rows are laid out first, so that the scroll bar ranges are then computed from the new
    // heights.
    doItemsLayout();
    updateGeometries();
    viewport()->update();
}

// Counts the ancestors: 0 for a top-level item or null, 2 for a grandchild.
int CSkinTreeCtrl::Depth(HTREEITEM hItem) {
    int depth = 0;
    for (HTREEITEM p = hItem != nullptr ? hItem->m_pParent : nullptr; p != nullptr; p = p->m_pParent) ++depth;
    return depth;
}

// The item's own bitmap wins over its list number, and null means no picture. The pointer leads
// into a vector, so use it before pictures are added or cleared. hItem must not be null.
const QImage* CSkinTreeCtrl::ItemImage(HTREEITEM hItem) const {
    if (hItem->m_nBitmap >= 0) return &m_ItemBitmaps[size_t(hItem->m_nBitmap)];
    const int i = hItem->m_nImage;
    if (i >= 0 && i < int(m_Images.size())) return &m_Images[size_t(i)];
    return nullptr;
}

QRect CSkinTreeCtrl::GetItemGlyphRect(HTREEITEM hItem) const {
    const QRect row = GetItemRect(hItem);
    if (row.isEmpty()) return QRect();
    // Item positions are in content coordinates; subtracting the scroll offset brings them into
    // the viewport. At depth 1, unscrolled, a 9 pixel glyph starts at 18 + (18 - 9) / 2 = 22.
    const int left = Depth(hItem) * kIndent - horizontalOffset();
    const QSize glyph = m_Expand.isNull() ? QSize(9, 9) : m_Expand.size();
    return QRect(left + (kIndent - glyph.width()) / 2, row.top() + (row.height() - glyph.height()) / 2, glyph.width(),
                 glyph.height());
}

QRect CSkinTreeCtrl::GetItemImageRect(HTREEITEM hItem) const {
    const QRect row = GetItemRect(hItem);
    if (row.isEmpty()) return QRect();
    // One indent further in than the glyph column, plus a gap of 2, so at depth 1 the picture
    // starts at 38. drawRow uses the same sum for the text of items without a picture.
    const int left = (Depth(hItem) + 1) * kIndent - horizontalOffset() + 2;
    return QRect(left, row.top() + (row.height() - kImageSize) / 2, kImageSize, kImageSize);
}

// Replaces the view's own row painting, so branches and cells are drawn here as well. The order
// matters: white, background picture, selection or hover colour, separator line, and then glyph,
// picture and text on top.
void CSkinTreeCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    HTREEITEM item = ItemFromIndex(index);
    if (item == nullptr) return;
    // The row spans the viewport whatever the horizontal scroll, so its colours reach both edges.
    const QRect row(0, option.rect.top(), viewport()->width(), option.rect.height());
    const bool selected = selectionModel() != nullptr && selectionModel()->isSelected(index);
    const bool expanded = isExpanded(index);
    painter->save();
    painter->fillRect(row, Qt::white);
    if (m_bItemImgBk && item->m_pParent == nullptr && !m_ItemBack.isNull()) {
        const QImage& back = expanded && !m_ItemBackExpanded.isNull() ? m_ItemBackExpanded : m_ItemBack;
        painter->drawImage(row, back);
    }
    // Selection and hover fills cover the background picture, and a selected row does not change
    // under the pointer.
    if (selected)
        painter->fillRect(row, ColorFromRef(m_crSelected));
    else if (item == m_pHoverItem)
        painter->fillRect(row, ColorFromRef(m_crHover));
    painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), ColorFromRef(m_crRowLine));

    if (item->GetChildCount() > 0) {
        // The glyph shows what a click would do, so an open item gets the collapse picture.
        const QImage& glyph = expanded ? m_Collapse : m_Expand;
        const QRect at = GetItemGlyphRect(item);
        if (!glyph.isNull()) {
            painter->drawImage(at.topLeft(), glyph);
        } else {
            // No glyph bitmaps: a small plus or minus in a box.
            painter->setPen(QColor(150, 158, 168));
            // A one pixel outline extends one pixel beyond the rectangle's size, so it is shrunk
            // to stay within the glyph area.
            painter->drawRect(at.adjusted(0, 0, -1, -1));
            // In a 9 pixel box the bar is 5 pixels long and starts 2 pixels in; the upright below
            // turns the minus into a plus.
            painter->fillRect(QRect(at.left() + 2, at.center().y(), at.width() - 4, 1), ColorFromRef(m_crItemText));
            if (!expanded)
                painter->fillRect(QRect(at.center().x(), at.top() + 2, 1, at.height() - 4), ColorFromRef(m_crItemText));
        }
    }
    int textLeft = (Depth(item) + 1) * kIndent - horizontalOffset() + 2;
    if (const QImage* image = ItemImage(item)) {
        const QRect at = GetItemImageRect(item);
        // Drawn at its own size and centred on the 18 pixel cell: a height of 16 starts 1 pixel
        // down, a height of 24 starts 3 pixels above.
        painter->drawImage(QPoint(at.left(), at.top() + (kImageSize - image->height()) / 2), *image);
        // For an unscrolled top-level item, text starts at 20 without a picture and at 42 with
        // one.
        textLeft = at.right() + 5;
    }
    if (item->m_bBold) {
        QFont bold = font();
        bold.setBold(true);
        painter->setFont(bold);
    } else {
        painter->setFont(QFont());
    }
    painter->setPen(ColorFromRef(selected ? m_crSelectedText : m_crItemText));
    const QRect textArea(textLeft, row.top(), row.right() - textLeft - 4, row.height());
    // A deep item in a narrow view can leave a negative width, which is raised to 0 before the
    // text is shortened.
    painter->drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      painter->fontMetrics().elidedText(item->GetText(), Qt::ElideRight, std::max(0, textArea.width())));
    painter->restore();
}

void CSkinTreeCtrl::mouseMoveEvent(QMouseEvent* event) {
    HTREEITEM hover = HitTest(event->position().toPoint());
    // Repaints only when the pointer reaches another item; the full update covers both the row
    // left and the row entered.
    if (hover != m_pHoverItem) {
        m_pHoverItem = hover;
        viewport()->update();
    }
    QTreeView::mouseMoveEvent(event);
}

void CSkinTreeCtrl::leaveEvent(QEvent* event) {
    if (m_pHoverItem != nullptr) {
        m_pHoverItem = nullptr;
        viewport()->update();
    }
    QTreeView::leaveEvent(event);
}

void CSkinTreeCtrl::DeleteAllItems() {
    // The hover pointer goes first so that no repaint compares against a dropped node. The bitmaps
    // go last, once the nodes holding their positions are cleared; the shared image list stays.
    m_pHoverItem = nullptr;
    m_pModel->Clear();
    m_ItemBitmaps.clear();
}
