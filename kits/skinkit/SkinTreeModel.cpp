#include "kits/skinkit/SkinTreeModel.h"

CSkinTreeModel::CSkinTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

CSkinTreeModel::~CSkinTreeModel() = default;

HTREEITEM CSkinTreeModel::Append(HTREEITEM hParent, const QString& text) {
    auto& children = hParent != nullptr ? hParent->m_Children : m_TopItems;
    const int row = int(children.size());
    beginInsertRows(IndexOf(hParent), row, row);
    auto item = std::make_unique<CSkinTreeItem>();
    item->m_pParent = hParent;
    item->m_strText = text;
    item->m_nRow = row;
    HTREEITEM added = item.get();
    children.push_back(std::move(item));
    endInsertRows();
    return added;
}

void CSkinTreeModel::Clear() {
    beginResetModel();
    m_TopItems.clear();
    endResetModel();
}

QModelIndex CSkinTreeModel::IndexOf(HTREEITEM hItem) const {
    return hItem != nullptr ? createIndex(hItem->m_nRow, 0, hItem) : QModelIndex();
}

QModelIndex CSkinTreeModel::index(int row, int column, const QModelIndex& parent) const {
    const auto& children = Children(parent.isValid() ? ItemOf(parent) : nullptr);
    if (column != 0 || row < 0 || row >= int(children.size())) return QModelIndex();
    return createIndex(row, 0, children[size_t(row)].get());
}

QModelIndex CSkinTreeModel::parent(const QModelIndex& child) const {
    return child.isValid() ? IndexOf(ItemOf(child)->m_pParent) : QModelIndex();
}

int CSkinTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0) return 0;
    return int(Children(parent.isValid() ? ItemOf(parent) : nullptr).size());
}

int CSkinTreeModel::columnCount(const QModelIndex&) const { return 1; }

bool CSkinTreeModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant CSkinTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) return QVariant();
    return ItemOf(index)->m_strText;
}

Qt::ItemFlags CSkinTreeModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
