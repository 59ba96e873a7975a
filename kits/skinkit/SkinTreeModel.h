#pragma once
// The skinned tree's items as a Qt model: it owns every CSkinTreeItem and shows their texts. The
// tree draws the rows itself, so the model reports only the structure and the text.

#include "kits/skinkit/SkinTreeItem.h"

#include <QAbstractItemModel>

class CSkinTreeModel final : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit CSkinTreeModel(QObject* parent = nullptr);
    ~CSkinTreeModel() override;

    // A new last child of hParent (a top-level item for null).
    HTREEITEM Append(HTREEITEM hParent, const QString& text);
    void Clear();

    const std::vector<std::unique_ptr<CSkinTreeItem>>& Children(HTREEITEM hParent) const {
        return hParent != nullptr ? hParent->m_Children : m_TopItems;
    }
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
    std::vector<std::unique_ptr<CSkinTreeItem>> m_TopItems;
};
