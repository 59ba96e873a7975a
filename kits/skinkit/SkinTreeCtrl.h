#pragma once
// The skinned tree: rows of a fixed height with a line under each, a hover and a selection
// colour, expand and collapse glyphs from bitmaps, an image per item (a bitmap of its own or an
// index into the tree's image list) drawn with its key colour left out, and background bitmaps
// for the top-level rows (one for collapsed, one for expanded rows) when switched on. The items
// are small nodes of its own model (HTREEITEM points at one), not a widget item each.

#include "kits/skinkit/SkinTreeItem.h"
#include "kits/skinkit/SkinTypes.h"

#include <QImage>
#include <QTreeView>

#include <vector>

class CSkinTreeModel;

class CSkinTreeCtrl : public QTreeView {
    Q_OBJECT
public:
    explicit CSkinTreeCtrl(QWidget* parent = nullptr);
    ~CSkinTreeCtrl() override;

    // Text colours of items, normal and selected; the owner may set them directly.
    COLORREF m_crItemText = RGB(28, 47, 80);
    COLORREF m_crSelectedText = RGB(28, 47, 80);

    // A new last child of hParent (a top-level item for null).
    HTREEITEM InsertItem(const QString& text, HTREEITEM hParent = nullptr);
    // Children of hParent, the top-level items for null.
    int GetChildCount(HTREEITEM hParent) const;
    HTREEITEM GetChildItem(HTREEITEM hParent, int nIndex) const;
    static HTREEITEM GetParentItem(HTREEITEM hItem) { return hItem != nullptr ? hItem->m_pParent : nullptr; }
    QString GetItemText(HTREEITEM hItem) const { return hItem != nullptr ? hItem->GetText() : QString(); }
    bool SetItemText(HTREEITEM hItem, const QString& text);
    bool SetItemData(HTREEITEM hItem, void* pData);
    static void* GetItemData(HTREEITEM hItem) { return hItem != nullptr ? hItem->m_pData : nullptr; }
    // The image-list index of an item, -1 without one.
    static int GetItemImage(HTREEITEM hItem) { return hItem != nullptr ? hItem->m_nImage : -1; }
    // A bold item is drawn in the tree's font made bold; other items in the application's font.
    bool SetItemBold(HTREEITEM hItem, bool bBold);
    static bool IsItemBold(HTREEITEM hItem) { return hItem != nullptr && hItem->m_bBold; }
    bool Expand(HTREEITEM hItem, bool bExpand);
    bool IsExpanded(HTREEITEM hItem) const;
    // The current item, and making an item current (and the one selected).
    HTREEITEM GetSelectedItem() const;
    bool SelectItem(HTREEITEM hItem);
    void EnsureVisible(HTREEITEM hItem);
    // The item's row in viewport coordinates (empty when not shown), and the item at a point.
    QRect GetItemRect(HTREEITEM hItem) const;
    HTREEITEM HitTest(const QPoint& point) const;
    HTREEITEM ItemFromIndex(const QModelIndex& index) const;
    QModelIndex IndexFromItem(HTREEITEM hItem) const;

    // Skinned drawing of an item that is already in the tree: its text and its own bitmap, or
    // its text and an image of the image list. False for a null item.
    bool InsertItemEx(HTREEITEM hItem, const char* lpszText, const QImage& bitmap, COLORREF crTransparent);
    bool InsertItemEx(HTREEITEM hItem, const QString& text, const QImage& bitmap, COLORREF crTransparent);
    bool InsertItemEx2(HTREEITEM hItem, const char* lpszText, int nImage, COLORREF crTransparent);
    bool InsertItemEx2(HTREEITEM hItem, const QString& text, int nImage, COLORREF crTransparent);
    bool SetItemBitmap(HTREEITEM hItem, const QImage& bitmap, COLORREF crTransparent);
    // Removes every item (and forgets the one under the pointer).
    void DeleteAllItems();

    void EnableItemImgBk(BOOL bEnable);
    void SetItemBackgroudBitmap(const QImage& normal, const QImage& expanded);
    void SetExpandBitmap(const QImage& expand, const QImage& collapse, COLORREF crTransparent);
    void SetRowLineColor(COLORREF colour);
    // Row colours under the pointer and of the selected row.
    void SetItemColor(COLORREF crHover, COLORREF crSelected);
    COLORREF GetHoverColor() const { return m_crHover; }
    COLORREF GetSelectedColor() const { return m_crSelected; }
    void SetItemHeight(int nHeight);
    int GetItemHeight() const { return m_nItemHeight; }

    // The normal image list (18 x 18 images); AddImage returns the new index.
    void SetImageList(std::vector<QImage> images, COLORREF crTransparent);
    int AddImage(const QImage& image, COLORREF crTransparent);
    int GetImageCount() const { return int(m_Images.size()); }

    // Recomputes the rows' geometry (before scrolling, after items changed).
    void Calculate();

    HTREEITEM GetHoverItem() const { return m_pHoverItem; }
    // Where an item's image and its expand glyph are drawn, in viewport coordinates.
    QRect GetItemImageRect(HTREEITEM hItem) const;
    QRect GetItemGlyphRect(HTREEITEM hItem) const;

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    static int Depth(HTREEITEM hItem);
    const QImage* ItemImage(HTREEITEM hItem) const;

    CSkinTreeModel* m_pModel;  // a child object, so it outlives the view's own teardown

    COLORREF m_crRowLine = RGB(242, 242, 242);
    COLORREF m_crHover = RGB(237, 243, 248);
    COLORREF m_crSelected = RGB(207, 227, 245);
    int m_nItemHeight = 26;
    bool m_bItemImgBk = false;
    QImage m_ItemBack;
    QImage m_ItemBackExpanded;
    QImage m_Expand;
    QImage m_Collapse;
    std::vector<QImage> m_Images;       // keyed
    std::vector<QImage> m_ItemBitmaps;  // keyed; items' own bitmaps, until DeleteAllItems
    HTREEITEM m_pHoverItem = nullptr;
};
