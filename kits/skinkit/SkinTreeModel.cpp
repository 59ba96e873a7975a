/*
 * Builds the item tree for the view and answers Qt's structure questions from it. Append stores a
 * node in the deque and links it by pointer under its parent or among the top-level items. Every
 * valid index carries its node's pointer, so index, parent and data go straight from an index to
 * its node and back.
 */
#include "kits/skinkit/SkinTreeModel.h"

CSkinTreeModel::CSkinTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

CSkinTreeModel::~CSkinTreeModel() = default;

HTREEITEM CSkinTreeModel::Append(HTREEITEM hParent, const QString& text) {
    const int row = ChildCount(hParent);
    // The row is announced before the node is linked, as Qt requires of an insert; a parent with
    // two children gets its new one at row 2.
    beginInsertRows(IndexOf(hParent), row, row);
    CSkinTreeItem& item = m_Items.emplace_back();
    item.m_pParent = hParent;
    item.SetText(text);
    item.m_nRow = row;
    if (hParent == nullptr) {
        m_TopItems.push_back(&item);
    } else {
        if (!hParent->m_pChildren) hParent->m_pChildren = std::make_unique<std::vector<CSkinTreeItem*>>();
        hParent->m_pChildren->push_back(&item);
    }
    endInsertRows();
    return &item;
}

// Frees every node, so each HTREEITEM handed out before is dead afterwards.
void CSkinTreeModel::Clear() {
    beginResetModel();
    m_TopItems.clear();
    m_Items.clear();
    endResetModel();
}

HTREEITEM CSkinTreeModel::Child(HTREEITEM hParent, int row) const {
    if (row < 0 || row >= ChildCount(hParent)) return nullptr;
    return hParent != nullptr ? (*hParent->m_pChildren)[size_t(row)] : m_TopItems[size_t(row)];
}

QModelIndex CSkinTreeModel::IndexOf(HTREEITEM hItem) const {
    return hItem != nullptr ? createIndex(hItem->m_nRow, 0, hItem) : QModelIndex();
}

QModelIndex CSkinTreeModel::index(int row, int column, const QModelIndex& parent) const {
    HTREEITEM child = column == 0 ? Child(parent.isValid() ? ItemOf(parent) : nullptr, row) : nullptr;
    return child != nullptr ? createIndex(row, 0, child) : QModelIndex();
}

QModelIndex CSkinTreeModel::parent(const QModelIndex& child) const {
    // The node's stored row gives the parent's index without a search among its siblings.
    return child.isValid() ? IndexOf(ItemOf(child)->m_pParent) : QModelIndex();
}

int CSkinTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0) return 0;
    return ChildCount(parent.isValid() ? ItemOf(parent) : nullptr);
}

int CSkinTreeModel::columnCount(const QModelIndex&) const { return 1; }

bool CSkinTreeModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant CSkinTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) return QVariant();
    return ItemOf(index)->GetText();
}

Qt::ItemFlags CSkinTreeModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
