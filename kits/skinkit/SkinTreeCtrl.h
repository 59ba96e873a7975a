#pragma once
// The skinned tree: rows of a fixed height with a line under each, a hover and a selection
// colour, expand and collapse glyphs from bitmaps, an image per item (a bitmap of its own or an
// index into the tree's image list) drawn with its key colour left out, and background bitmaps
// for the top-level rows (one for collapsed, one for expanded rows) when switched on.

#include "kits/skinkit/SkinTypes.h"

#include <QImage>
#include <QTreeWidget>

#include <vector>

using HTREEITEM = QTreeWidgetItem*;

class CSkinTreeCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CSkinTreeCtrl(QWidget* parent = nullptr);
    ~CSkinTreeCtrl() override;

    // Text colours of items, normal and selected; the owner may set them directly.
    COLORREF m_crItemText = RGB(28, 47, 80);
    COLORREF m_crSelectedText = RGB(28, 47, 80);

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
    int Depth(const QTreeWidgetItem* item) const;
    const QImage* ItemImage(const QTreeWidgetItem* item) const;

    COLORREF m_crRowLine = RGB(242, 242, 242);
    COLORREF m_crHover = RGB(237, 243, 248);
    COLORREF m_crSelected = RGB(207, 227, 245);
    int m_nItemHeight = 26;
    bool m_bItemImgBk = false;
    QImage m_ItemBack;
    QImage m_ItemBackExpanded;
    QImage m_Expand;
    QImage m_Collapse;
    std::vector<QImage> m_Images;  // keyed
    HTREEITEM m_pHoverItem = nullptr;
};
