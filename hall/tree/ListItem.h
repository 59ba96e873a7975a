#pragma once
// Base of every node of the service tree. A node joins its parent's children when it is made;
// the children are not owned (CServerListManager deletes every node).

#include "hall/tree/ArrayTemplate.h"
#include "hall/tree/ListRecords.h"

class CListServer;

class CListItem {
public:
    CListItem(int nItemGenre, CListItem* pParentItem);
    virtual ~CListItem();
    CListItem(const CListItem&) = delete;
    CListItem& operator=(const CListItem&) = delete;

    int GetItemGenre() const { return m_ItemGenre; }
    CListItem* GetParentItem() const { return m_pParentItem; }
    int GetChildCount() const { return m_ChildItems.GetCount(); }
    CListItem* GetChildItem(int index) const { return m_ChildItems.GetAt(index); }

    // First service child with both ids, in child order; with bRecursive, then the same search
    // in each child's subtree.
    CListServer* FindServerItem(WORD wKindID, WORD wServerID, bool bRecursive);

    HTREEITEM m_hTreeItem = nullptr;

protected:
    CListItem* m_pParentItem;
    CArrayTemplate<CListItem*> m_ChildItems;
    int m_ItemGenre;
};
