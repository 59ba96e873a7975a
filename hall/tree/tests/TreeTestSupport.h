/*
 * Builds service-list entries from plain numbers and records the tree model's notifications as
 * short texts, so a test can compare a whole sequence of calls with a list of strings.
 * RecordingSink names the items through NodeName and keeps the calls in the order they arrive.
 */
#pragma once
// Shared pieces of the service tree tests: service-list entries and a sink that writes down
// what the model tells it.

#include "common/interfaces/UserServiceEngine.h"
#include "hall/tree/IServerListSink.h"
#include "hall/tree/ListKind.h"
#include "hall/tree/ListServer.h"
#include "hall/tree/ListType.h"

#include <string>
#include <vector>

// The numeric fields travel as decimal text, so level 2 becomes "2". OrderNum is "1" for each
// entry, so the order number does not tell entries apart.
inline tagServiceInfo ServiceEntry(int level, int id, int parent, const std::string& name,
                                   const std::string& localPath = {}, const std::string& bsAddress = {}) {
    tagServiceInfo info;
    info.Level = std::to_string(level);
    info.ID = std::to_string(id);
    info.ParentID = std::to_string(parent);
    info.Name = name;
    info.LocalPath = localPath;
    info.BSAddress = bsAddress;
    info.OrderNum = "1";
    return info;
}

// The genre decides the cast, so it must match the item's real class. Null gives "-": an item "A"
// without a parent is logged as "add A < -".
inline std::string NodeName(const CListItem* item) {
    if (item == nullptr) return "-";
    switch (item->GetItemGenre()) {
        case ITEM_GENRE_TYPE: return static_cast<const CListType*>(item)->m_ListTypeInfo.szTypeName;
        case ITEM_GENRE_KIND: return static_cast<const CListKind*>(item)->m_ListKindInfo.szKindName;
        case ITEM_GENRE_SERVER: return static_cast<const CListServer*>(item)->m_ListServerInfo.szServerName;
        default: return "inside";
    }
}

struct RecordingSink : IServerListSink {
    std::vector<std::string> calls;
    bool ExpandItem(CListItem* item) override {
        calls.push_back("expand " + NodeName(item));
        return true;
    }
    void RefreshItem(CListItem* item) override { calls.push_back("refresh " + NodeName(item)); }
    void AddItem(CListItem* item) override {
        calls.push_back("add " + NodeName(item) + " < " + NodeName(item->GetParentItem()));
    }
};
