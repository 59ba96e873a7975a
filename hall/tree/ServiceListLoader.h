#pragma once
// Turns the platform's service list and application versions into the service tree: one node
// per entry, in list order (the session chain's service-list and version steps).

#include "common/interfaces/UserServiceEngine.h"

#include <cstddef>
#include <string>
#include <vector>

class CServerListManager;

class CServiceListLoader {
public:
    // Level 1 with ParentID 0: a type; level 2 with a parent: a kind; level 3 with a parent: a
    // service, whose "location" and "version" are read from HKEY_LOCAL_MACHINE\<LocalPath>.
    // Anything else is skipped.
    static void AddServiceList(CServerListManager& manager, const std::vector<tagServiceInfo>& services);
    // Writes each record's lowest version and update notes into the first node with its id.
    static void ApplyAppVersions(CServerListManager& manager, const std::vector<tagAppVersion>& versions);
    // Expands every type node, then every kind node.
    static void ExpandAll(CServerListManager& manager);

    // Copies text into a field of size bytes, NUL-terminated, cut so that no double-byte
    // character is split.
    static void CopyText(char* field, size_t size, const std::string& text);
    template <size_t N>
    static void CopyText(char (&field)[N], const std::string& text) { CopyText(field, N, text); }
};
