/*
 * Links a node into its parent's child list on construction and searches subtrees for a service.
 * Destruction neither detaches a node from its parent nor deletes its children, so whoever deletes
 * nodes must also drop the parents that list them.
 */
#include "hall/tree/ListItem.h"

#include "hall/tree/ListServer.h"

CListItem::CListItem(int nItemGenre, CListItem* pParentItem) : m_pParentItem(pParentItem), m_ItemGenre(nItemGenre) {
    if (m_pParentItem != nullptr) m_pParentItem->m_ChildItems.Add(this);
}

CListItem::~CListItem() = default;

CListServer* CListItem::FindServerItem(WORD wKindID, WORD wServerID, bool bRecursive) {
    const int count = m_ChildItems.GetCount();
    for (int i = 0; i < count; ++i) {
        CListItem* child = m_ChildItems[i];
        if (child->m_ItemGenre != ITEM_GENRE_SERVER) continue;
        auto* server = static_cast<CListServer*>(child);
        if (server->m_ListServerInfo.wKindID == wKindID && server->m_ListServerInfo.wServerID == wServerID) return server;
    }
    // Direct children are all checked first, so a direct match wins over a deeper one.
    if (!bRecursive) return nullptr;
    for (int i = 0; i < count; ++i) {
        if (CListServer* found = m_ChildItems[i]->FindServerItem(wKindID, wServerID, true)) return found;
    }
    return nullptr;
}
