/*
 * Loads named service addresses from an ini section and picks the one to use. ReadServiceSection
 * fills two parallel lists, and PickServiceAddress then works on them: each call first removes the
 * entry in use, so repeated calls use the list up until null comes back. The index carries the
 * choice from one call to the next and also serves CurrentName.
 */
#include "common/ServiceSection.h"

#include "platform/Profile.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include <sys/stat.h>

std::string ServiceAddressList::CurrentName() const {
    if (index < 0 || index >= static_cast<int>(names.size()))
        return {};
    return names[index];
}

int ReadServiceSection(const char* iniPath, const char* section, ServiceAddressList& list) {
    struct stat st {};
    if (!iniPath || stat(iniPath, &st) != 0)
        return -1;
    auto buffer = std::make_unique<char[]>(SERVICE_SECTION_BUFFER);
    DWORD length = GetPrivateProfileSection(section, buffer.get(), SERVICE_SECTION_BUFFER, iniPath);
    if (length == 0)
        return 0;

    list.names.clear();
    list.addresses.clear();
    const char* end = buffer.get() + length;
    // The section is walked as NUL-terminated lines, one after another; an empty line or the
    // returned length ends it.
    for (const char* line = buffer.get(); line < end && *line; line += std::strlen(line) + 1) {
        std::size_t size = std::strlen(line);
        if (size > SERVICE_LINE_MAX)
            continue;
        // Only the first '=' splits, so n=u?x=1 gives name n and address u?x=1.
        const char* eq = std::strchr(line, '=');
        if (eq) {
            list.names.emplace_back(line, eq);
            list.addresses.emplace_back(eq + 1);
        } else {
            list.names.emplace_back();
            list.addresses.emplace_back(line);
        }
    }
    return static_cast<int>(list.names.size());
}

const std::string* PickServiceAddress(ServiceAddressList& list, const ServiceRandom& random) {
    // Both lists lose the same position, or names and addresses would no longer match.
    if (list.index >= 0 && list.index < list.Count()) {
        list.names.erase(list.names.begin() + list.index);
        list.addresses.erase(list.addresses.begin() + list.index);
    }
    int count = list.Count();
    if (count == 0) {
        list.index = -1;
        return nullptr;
    }
    if (count == 1) {
        list.index = 0;
    } else {
        int drawn = random ? random(count) : std::rand() % count;
        list.index = drawn >= 0 && drawn < count ? drawn : 0;
    }
    return &list.addresses[list.index];
}
