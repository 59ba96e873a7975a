#pragma once
// The skinned tree's items as a Qt model: it keeps every CSkinTreeItem (in blocks, with no
// allocation of its own per item) and shows their texts. The tree draws the rows itself, so the
// model reports only the structure and the text.

#include "kits/skinkit/SkinTreeItem.h"

#include <QAbstractItemModel>

#include <deque>

class CSkinTreeModel final : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit CSkinTreeModel(QObject* parent = nullptr);
    ~CSkinTreeModel() override;

    // A new last child of hParent (a top-level item for null).
    HTREEITEM Append(HTREEITEM hParent, const QString& text);
    void Clear();

    int ChildCount(HTREEITEM hParent) const { return hParent != nullptr ? hParent->GetChildCount() : int(m_TopItems.size()); }
    HTREEITEM Child(HTREEITEM hParent, int row) const;
    QModelIndex IndexOf(HTREEITEM hItem) const;
    static HTREEITEM ItemOf(const QModelIndex& index) { return static_cast<HTREEITEM>(index.internalPointer()); }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::deque<CSkinTreeItem> m_Items;  // stable addresses
    std::vector<CSkinTreeItem*> m_TopItems;
};
