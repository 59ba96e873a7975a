/*
 * Builds the service tree from batches of records and owns its nodes through flat arrays, one per
 * sort of node. A new type, kind or service is linked to its parent, stored in its array and then
 * reported to the sink. Batches must come as types, kinds, services, because a record whose parent
 * is unknown is dropped. SetServerListSink comes before them, as it makes the root the types hang
 * under. Kinds found in the user's played records get a second node under the recent type, and
 * services added later are copied there too.
 */
#include "hall/tree/ServerListManager.h"

#include "kits/corekit/WinFileInfo.h"
#include "platform/Registry.h"

#include <cstdio>

CServerListManager::CServerListManager() = default;

// The arrays hold each node once, and a node's destructor touches neither parent nor children, so
// the order of deletion is free.
CServerListManager::~CServerListManager() {
    for (int i = 0; i < m_ListTypeArray.GetCount(); ++i) delete m_ListTypeArray[i];
    for (int i = 0; i < m_ListKindArray.GetCount(); ++i) delete m_ListKindArray[i];
    for (int i = 0; i < m_ListServerArray.GetCount(); ++i) delete m_ListServerArray[i];
    for (int i = 0; i < m_ListInsideArray.GetCount(); ++i) delete m_ListInsideArray[i];
    for (int i = 0; i < m_RecentKindArray.GetCount(); ++i) delete m_RecentKindArray[i];
    m_ListTypeArray.FreeMemory();
    m_ListKindArray.FreeMemory();
    m_ListServerArray.FreeMemory();
    m_ListInsideArray.FreeMemory();
    m_RecentKindArray.FreeMemory();
}

// Slot 3 gives a key ending in "Record[3]".
std::string CServerListManager::PlayedRecordKey(int nSlot) {
    char key[128];
    std::snprintf(key, sizeof(key), "Software\\%s\\VelkClient\\PlayedRecord\\Record[%d]", "Morlan", nSlot);
    return key;
}

// The root is made here but not sent to the sink. Nodes added while the sink is null are not
// reported later either.
bool CServerListManager::SetServerListSink(IServerListSink* pIServerListSink) {
    m_pIServerListSink = pIServerListSink;
    tagListInsideInfo root{};
    std::snprintf(root.szName, sizeof(root.szName), "%s", "栖岩大厅");
    AddInsideRecords(&root, 1);
    return true;
}

void CServerListManager::AddToSink(CListItem* pListItem) {
    if (m_pIServerListSink != nullptr) m_pIServerListSink->AddItem(pListItem);
}

CListInside* CServerListManager::GetRootItem() {
    return m_ListInsideArray.GetCount() > 0 ? m_ListInsideArray[0] : nullptr;
}

// Returns false just for an empty batch. A type id already under the root is skipped, also when it
// repeats within the batch, and the existing node keeps its first record.
bool CServerListManager::AddTypeRecords(const tagListTypeInfo* pListTypeInfo, WORD wCount) {
    if (wCount == 0) return false;
    CListInside* root = GetRootItem();
    for (WORD r = 0; r < wCount; ++r) {
        const tagListTypeInfo& record = pListTypeInfo[r];
        bool present = false;
        for (int i = 0; i < m_ListTypeArray.GetCount() && !present; ++i) {
            CListType* type = m_ListTypeArray[i];
            present = type->GetParentItem() == root && type->m_ListTypeInfo.wTypeID == record.wTypeID;
        }
        if (present) continue;
        auto* type = new CListType(root);
        type->m_ListTypeInfo = record;
        m_ListTypeArray.Add(type);
        AddToSink(type);
    }
    return true;
}

bool CServerListManager::AddKindRecords(const tagListKindInfo* pListKindInfo, WORD wCount) {
    CArrayTemplate<CListKind*> newKinds;
    CListType* type = nullptr;
    for (WORD r = 0; r < wCount; ++r) {
        const tagListKindInfo& record = pListKindInfo[r];
        // Neighbouring records of one type share a lookup: type ids 1, 1, 2 cost two searches, not
        // three.
        if (type == nullptr || type->m_ListTypeInfo.wTypeID != record.wTypeID) {
            type = nullptr;
            for (int i = 0; i < m_ListTypeArray.GetCount(); ++i) {
                if (m_ListTypeArray[i]->m_ListTypeInfo.wTypeID == record.wTypeID) {
                    type = m_ListTypeArray[i];
                    break;
                }
            }
            // No such type: the record is dropped, and the null pointer makes the next record
            // search again.
            if (type == nullptr) continue;
        }
        bool present = false;
        // Duplicates are sought within this type alone, so one kind id may have a node under
        // several types.
        for (int i = 0; i < type->GetChildCount() && !present; ++i) {
            CListItem* child = type->GetChildItem(i);
            present = child->GetItemGenre() == ITEM_GENRE_KIND &&
                      static_cast<CListKind*>(child)->m_ListKindInfo.wKindID == record.wKindID;
        }
        if (present) continue;
        auto* kind = new CListKind(type);
        kind->m_ListKindInfo = record;
        m_ListKindArray.Add(kind);
        // emplace keeps an existing entry, so services go to the first node made with this kind
        // id.
        m_FirstKindById.emplace(record.wKindID, kind);
        newKinds.Add(kind);
        AddToSink(kind);
    }
    // Passing just the kinds made by this call keeps a repeated batch from adding recent copies
    // again.
    RebuildRecentKinds(newKinds);
    return true;
}

// Adds copies and removes none. A slot counts when its "bAddGame" is a nonzero DWORD and its
// "GameKindID" is a DWORD naming one of newKinds; other slots are passed over.
void CServerListManager::RebuildRecentKinds(const CArrayTemplate<CListKind*>& newKinds) {
    CListType* recentType = nullptr;
    for (int slot = 0; slot < kPlayedRecordSlots; ++slot) {
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, PlayedRecordKey(slot).c_str(), &key) != ERROR_SUCCESS) continue;
        DWORD type = REG_NONE;
        DWORD added = 0;
        DWORD size = sizeof(added);
        const bool counts = RegQueryValueEx(key, "bAddGame", &type, reinterpret_cast<BYTE*>(&added), &size) ==
                                ERROR_SUCCESS &&
                            type == REG_DWORD && added != 0;
        DWORD kindId = 0;
        // The previous query wrote the size it found into this variable, so it is set again.
        size = sizeof(kindId);
        const bool hasKind = counts &&
                             RegQueryValueEx(key, "GameKindID", &type, reinterpret_cast<BYTE*>(&kindId), &size) ==
                                 ERROR_SUCCESS &&
                             type == REG_DWORD;
        // Closed before the checks below can leave this round of the loop.
        RegCloseKey(key);
        if (!hasKind) continue;

        if (recentType == nullptr) {
            for (int i = 0; i < m_ListTypeArray.GetCount(); ++i) {
                if (m_ListTypeArray[i]->m_ListTypeInfo.wTypeID == RECENT_TYPE_ID) {
                    recentType = m_ListTypeArray[i];
                    break;
                }
            }
        }
        CListKind* played = nullptr;
        for (int i = 0; i < newKinds.GetCount(); ++i) {
            // A WORD is compared with a DWORD, so a stored id above 65535 matches nothing.
            if (newKinds[i]->m_ListKindInfo.wKindID == kindId) {
                played = newKinds[i];
                break;
            }
        }
        if (played == nullptr) continue;

        auto* copy = new CListKind(recentType);
        copy->m_ListKindInfo = played->m_ListKindInfo;
        // AddServerRecords recognises a recent copy by this type id. The copy stays out of
        // m_FirstKindById, so that lookup still gives the original kind.
        copy->m_ListKindInfo.wTypeID = RECENT_TYPE_ID;
        m_RecentKindArray.Add(copy);
        AddToSink(copy);
    }
}

// Adds a service under the first kind with its id and, if that kind has a recent copy, a second
// node there. Unknown kinds and repeated pairs of kind and service id are skipped; kind 2 with
// service 5 makes the pair 0x00020005.
bool CServerListManager::AddServerRecords(const tagListServerInfo* pListServerInfo, WORD wCount) {
    for (WORD r = 0; r < wCount; ++r) {
        const tagListServerInfo& record = pListServerInfo[r];
        const auto found = m_FirstKindById.find(record.wKindID);
        if (found == m_FirstKindById.end()) continue;
        CListKind* kind = found->second;
        CListKind* recent = nullptr;
        for (int i = 0; i < m_RecentKindArray.GetCount(); ++i) {
            const tagListKindInfo& info = m_RecentKindArray[i]->m_ListKindInfo;
            if (info.wKindID == record.wKindID && info.wTypeID == RECENT_TYPE_ID) {
                recent = m_RecentKindArray[i];
                break;
            }
        }
        // The kind's services all carry its id, so the pair says what its FindServerItem would.
        if (!m_KindServerPairs.Insert((DWORD(record.wKindID) << 16) | record.wServerID)) continue;

        // A service with a local path counts as installed when its executable can be opened;
        // without one, a web address is enough.
        BYTE installed = 0;
        if (record.szLocalPath[0] != '\0')
            installed = CWinFileInfo::OpenWinFile(record.szLocation) ? 1 : 0;
        else
            installed = record.szBSAddress[0] != '\0' ? 1 : 0;

        auto* server = new CListServer(kind);
        server->m_bInstalled = installed;
        server->m_ListServerInfo = record;
        m_ListServerArray.Add(server);
        // One entry for each possible WORD, 65536 in all, so a service id indexes it without a
        // range check. It is allocated with the first service.
        if (m_FirstServerById.empty()) m_FirstServerById.resize(size_t(0xFFFF) + 1, nullptr);
        // The first service with an id keeps the entry, and the recent copy is never entered, so
        // SearchServerItem returns a node under an original kind.
        if (m_FirstServerById[record.wServerID] == nullptr) m_FirstServerById[record.wServerID] = server;
        AddToSink(server);

        if (recent != nullptr) {
            auto* copy = new CListServer(recent);
            // The copy has its own record and installed flag, so a later change to one node does
            // not reach the other.
            copy->m_ListServerInfo = record;
            copy->m_bInstalled = installed;
            m_ListServerArray.Add(copy);
            AddToSink(copy);
        }
    }
    return true;
}

// These nodes have no parent and are not reported to the sink.
bool CServerListManager::AddInsideRecords(const tagListInsideInfo* pListInsideInfo, WORD wCount) {
    for (WORD r = 0; r < wCount; ++r) {
        auto* inside = new CListInside(nullptr);
        inside->m_ListInsideInfo = pListInsideInfo[r];
        m_ListInsideArray.Add(inside);
    }
    return true;
}

// Null past the end lets a caller count up from 0 until it gets null. The two methods below work
// the same way.
CListType* CServerListManager::EnumTypeItem(int index) {
    if (index < 0 || index >= m_ListTypeArray.GetCount()) return nullptr;
    return m_ListTypeArray[index];
}

CListKind* CServerListManager::EnumKindItem(int index) {
    if (index < 0 || index >= m_ListKindArray.GetCount()) return nullptr;
    return m_ListKindArray[index];
}

CListKind* CServerListManager::EnumRecentKindItem(int index) {
    if (index < 0 || index >= m_RecentKindArray.GetCount()) return nullptr;
    return m_RecentKindArray[index];
}

// Null when no service has the id, or before the first one is added.
CListServer* CServerListManager::SearchServerItem(WORD wServerID) {
    return m_FirstServerById.empty() ? nullptr : m_FirstServerById[wServerID];
}

bool CServerListManager::ExpandItem(CListItem* pListItem) {
    return m_pIServerListSink != nullptr && m_pIServerListSink->ExpandItem(pListItem);
}

// Empties the tree for a reload but keeps a root and the sink. The sink is not told, so items in a
// view still hold pointers to the deleted nodes and must not be used to reach them.
void CServerListManager::ClearServerList() {
    for (int i = 0; i < m_ListServerArray.GetCount(); ++i) delete m_ListServerArray[i];
    for (int i = 0; i < m_RecentKindArray.GetCount(); ++i) delete m_RecentKindArray[i];
    for (int i = 0; i < m_ListKindArray.GetCount(); ++i) delete m_ListKindArray[i];
    for (int i = 0; i < m_ListTypeArray.GetCount(); ++i) delete m_ListTypeArray[i];
    m_ListServerArray.RemoveAll();
    m_RecentKindArray.RemoveAll();
    m_ListKindArray.RemoveAll();
    m_ListTypeArray.RemoveAll();
    // Both lookups point at deleted nodes. The pair set has to go as well, or AddServerRecords
    // would take the reloaded services for duplicates.
    m_FirstKindById.clear();
    std::vector<CListServer*>().swap(m_FirstServerById);
    m_KindServerPairs.Clear();
    // The root lists the deleted types as its children: a fresh root takes its place.
    const bool hadRoot = m_ListInsideArray.GetCount() > 0;
    tagListInsideInfo root{};
    // The root's record is saved before its node is deleted. A pointer from an earlier GetRootItem
    // is invalid after this call.
    if (hadRoot) root = m_ListInsideArray[0]->m_ListInsideInfo;
    for (int i = 0; i < m_ListInsideArray.GetCount(); ++i) delete m_ListInsideArray[i];
    m_ListInsideArray.RemoveAll();
    if (hadRoot) AddInsideRecords(&root, 1);
}
