/*
 * Feeds the service tree from two lists of text records. AddServiceList turns each usable entry
 * into a type, kind or service record, adds the registry's location and installed version to
 * services with a local path, and passes it to the manager. ApplyAppVersions then looks those
 * nodes up by id, so it has to run after the list is in. ExpandAll works on whatever nodes exist
 * when it is called.
 */
#include "hall/tree/ServiceListLoader.h"

#include "hall/tree/ServerListManager.h"
#include "platform/Registry.h"

#include <cstdlib>
#include <cstring>

namespace {

// Text without a leading number gives 0, which as a parent id means "no parent". Values beyond 16
// bits keep their low 16 bits: "65537" becomes 1.
WORD Word16(const std::string& text) { return static_cast<WORD>(std::atoi(text.c_str())); }

// A string value of at most size bytes (NUL included); a missing or longer value leaves the
// field empty rather than cut, since a cut path would name another file.
void ReadMachineString(HKEY key, const char* name, char* field, size_t size) {
    field[0] = '\0';
    DWORD type = REG_NONE;
    // In: the room in the field. Out: the length of the stored value.
    DWORD bytes = static_cast<DWORD>(size);
    if (RegQueryValueEx(key, name, &type, reinterpret_cast<BYTE*>(field), &bytes) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ)) {
        // Emptied again, because a value of another type has by now put its raw bytes into the
        // field.
        field[0] = '\0';
        return;
    }
    // A registry string may be stored without its NUL; this one makes any later read stop inside
    // the field.
    field[size - 1] = '\0';
}

}  // namespace

void CServiceListLoader::CopyText(char* field, size_t size, const std::string& text) {
    if (size == 0) return;
    size_t n = 0;
    const size_t limit = size - 1;
    while (n < text.size() && text[n] != '\0') {
        // A byte from 0x81 up leads a two-byte character, whose second byte may look like ASCII,
        // so the text has to be walked from its start. With size 4 and "ab" plus one double-byte
        // character, n stops at 2, since 2 + 2 exceeds the limit of 3. A lone lead byte at the end
        // counts as one byte.
        const size_t step = static_cast<unsigned char>(text[n]) >= 0x81 && n + 1 < text.size() ? 2 : 1;
        if (n + step > limit) break;
        n += step;
    }
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

void CServiceListLoader::AddServiceList(CServerListManager& manager, const std::vector<tagServiceInfo>& services) {
    for (const tagServiceInfo& info : services) {
        const WORD parent = Word16(info.ParentID);
        const int level = std::atoi(info.Level.c_str());
        if (parent == 0 && level == 1) {
            tagListTypeInfo type{};
            type.wSortID = Word16(info.OrderNum);
            type.wTypeID = Word16(info.ID);
            CopyText(type.szTypeName, info.Name);
            CopyText(type.szBBSUrl, info.BBSUrl);
            CopyText(type.szShopUrl, info.ShopUrl);
            manager.AddTypeRecords(&type, 1);
        } else if (parent != 0 && level == 2) {
            tagListKindInfo kind{};
            kind.wSortID = Word16(info.OrderNum);
            kind.wTypeID = parent;
            kind.wKindID = Word16(info.ID);
            CopyText(kind.szKindName, info.Name);
            CopyText(kind.szBBSUrl, info.BBSUrl);
            CopyText(kind.szShopUrl, info.ShopUrl);
            manager.AddKindRecords(&kind, 1);
        } else if (parent != 0 && level == 3) {
            tagListServerInfo server;
            server.wSortID = Word16(info.OrderNum);
            // ParentID means the type for a kind but the kind for a service: ID 200 with ParentID
            // 10 at level 3 becomes service 200 under kind 10.
            server.wKindID = parent;
            server.wServerID = Word16(info.ID);
            CopyText(server.szServerName, info.Name);
            CopyText(server.szLocalPath, info.LocalPath);
            CopyText(server.szBSAddress, info.BSAddress);
            CopyText(server.szUpdateUrl, info.updateUrl);
            CopyText(server.szBSHelp, info.BSHelp);
            CopyText(server.szSimpleDesc, info.SimpleDesc);
            CopyText(server.szCopyRight, info.CopyRight);
            CopyText(server.szVersion, info.Version);
            CopyText(server.szBBSUrl, info.BBSUrl);
            CopyText(server.szShopUrl, info.ShopUrl);
            // LocalPath is a registry key path, not a file path; the program file is named by the
            // key's "location" value. If the key can't be opened the service is added all the
            // same.
            if (server.szLocalPath[0] != '\0') {
                HKEY key = nullptr;
                if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, server.szLocalPath, &key) == ERROR_SUCCESS) {
                    ReadMachineString(key, "location", server.szLocation, sizeof(server.szLocation));
                    ReadMachineString(key, "version", server.szInstalledVersion, sizeof(server.szInstalledVersion));
                    RegCloseKey(key);
                }
            }
            manager.AddServerRecords(&server, 1);
        }
    }
}

void CServiceListLoader::ApplyAppVersions(CServerListManager& manager, const std::vector<tagAppVersion>& versions) {
    for (const tagAppVersion& version : versions) {
        CListServer* server = manager.SearchServerItem(Word16(version.ServiceID));
        // Versions for ids that are not in the tree are skipped.
        if (server == nullptr) continue;
        CopyText(server->m_ListServerInfo.szLowestVersion, version.LowestVersion);
        server->m_ListServerInfo.strUpdateInfo = version.VersionInfo;
        // The copies under the recently used kinds start the same program: the same bound.
        const WORD kindId = server->m_ListServerInfo.wKindID;
        for (int i = 0; CListKind* recent = manager.EnumRecentKindItem(i); ++i) {
            if (recent->m_ListKindInfo.wKindID != kindId) continue;
            for (int c = 0; c < recent->GetChildCount(); ++c) {
                CListItem* child = recent->GetChildItem(c);
                // The genre is checked before the cast, because the cast itself checks nothing.
                if (child->GetItemGenre() != ITEM_GENRE_SERVER) continue;
                auto* copy = static_cast<CListServer*>(child);
                // Copies are separate nodes with their own records, so they are matched by service
                // id within the same kind id.
                if (copy == server || copy->m_ListServerInfo.wServerID != server->m_ListServerInfo.wServerID) continue;
                CopyText(copy->m_ListServerInfo.szLowestVersion, version.LowestVersion);
                copy->m_ListServerInfo.strUpdateInfo = version.VersionInfo;
            }
        }
    }
}

// Recent kinds are not enumerated by EnumKindItem, so the second loop leaves them as they are.
void CServiceListLoader::ExpandAll(CServerListManager& manager) {
    for (int i = 0; CListType* type = manager.EnumTypeItem(i); ++i) manager.ExpandItem(type);
    for (int i = 0; CListKind* kind = manager.EnumKindItem(i); ++i) manager.ExpandItem(kind);
}
