#pragma once
// Owner of every node of the service tree: types under the root, kinds under types, services
// under kinds, and copies of recently played kinds (with copies of their services) under the
// type RECENT_TYPE_ID. Nodes live until the manager ends; a later service list adds only ids not
// present yet. GUI thread only.

#include "hall/tree/ArrayTemplate.h"
#include "hall/tree/IServerListSink.h"
#include "hall/tree/IdPairSet.h"
#include "hall/tree/ListInside.h"
#include "hall/tree/ListKind.h"
#include "hall/tree/ListServer.h"
#include "hall/tree/ListType.h"

#include <unordered_map>
#include <vector>

class CServerListManager {
public:
    CServerListManager();
    virtual ~CServerListManager();
    CServerListManager(const CServerListManager&) = delete;
    CServerListManager& operator=(const CServerListManager&) = delete;

    // Stores the sink and creates the root; run once before any record arrives.
    bool SetServerListSink(IServerListSink* pIServerListSink);
    IServerListSink* GetServerListSink() const { return m_pIServerListSink; }

    bool AddTypeRecords(const tagListTypeInfo* pListTypeInfo, WORD wCount);
    bool AddKindRecords(const tagListKindInfo* pListKindInfo, WORD wCount);
    bool AddServerRecords(const tagListServerInfo* pListServerInfo, WORD wCount);
    bool AddInsideRecords(const tagListInsideInfo* pListInsideInfo, WORD wCount);

    CListType* EnumTypeItem(int index);
    // Real kinds only; the recent copies are not enumerated.
    CListKind* EnumKindItem(int index);
    CListKind* EnumRecentKindItem(int index);
    CListInside* GetRootItem();
    // The first service node with that id; a copy is never found before the node it copies.
    CListServer* SearchServerItem(WORD wServerID);
    bool ExpandItem(CListItem* pListItem);
    // Deletes every node but the root, so the next login starts from an empty tree. The sink's
    // items must be gone first: they point at the nodes.
    void ClearServerList();

    // Registry slots of recently played kinds, under HKEY_CURRENT_USER.
    static constexpr int kPlayedRecordSlots = 6;
    static std::string PlayedRecordKey(int nSlot);

private:
    void AddToSink(CListItem* pListItem);
    void RebuildRecentKinds(const CArrayTemplate<CListKind*>& newKinds);

    CArrayTemplate<CListType*> m_ListTypeArray;
    CArrayTemplate<CListKind*> m_ListKindArray;
    CArrayTemplate<CListServer*> m_ListServerArray;
    CArrayTemplate<CListInside*> m_ListInsideArray;
    CArrayTemplate<CListKind*> m_RecentKindArray;

    // Lookups by id, so that a list of 100,000 services builds in linear time: the first real
    // kind of each id, the first service node of each id, and the (kind id, service id) pairs
    // already under a real kind. Emptied with the nodes by ClearServerList.
    std::unordered_map<WORD, CListKind*> m_FirstKindById;
    std::vector<CListServer*> m_FirstServerById;  // by id: 65,536 entries once a service came
    CIdPairSet m_KindServerPairs;

public:
    IServerListSink* m_pIServerListSink = nullptr;
};
