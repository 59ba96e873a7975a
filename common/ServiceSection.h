#pragma once
// The service-address sections of AppConfig.ini ([ClientService], [UserService]): one
// "name=URL" line per address, read into parallel lists, and the random pick of the address in
// use that drops the one that failed. Each gateway keeps its own list and its own fall-back.

#include <functional>
#include <string>
#include <vector>

struct ServiceAddressList {
    std::vector<std::string> names;      // the text before the first '=' of each line
    std::vector<std::string> addresses;  // the text after it (the whole line when there is none)
    int index = -1;                      // entry in use; -1 = none (the fall-back is in use)

    int Count() const { return static_cast<int>(addresses.size()); }
    // Name of the entry in use; empty when none is.
    std::string CurrentName() const;
};

// Bytes of a section the reader sees; a longer section is cut by the profile reader.
inline constexpr unsigned SERVICE_SECTION_BUFFER = 6000;
// Longest line (name, '=', address) taken; a longer one is skipped whole, never cut into a
// different address.
inline constexpr std::size_t SERVICE_LINE_MAX = 259;

// Fills the lists from one section of iniPath. -1 when the file does not exist and 0 when the
// section is missing or empty (the lists are then left as they were); otherwise the lists are
// replaced, in the order of the file, and the result is the number of entries.
int ReadServiceSection(const char* iniPath, const char* section, ServiceAddressList& list);

// Draws an index in [0, count); the gateways use rand() % count.
using ServiceRandom = std::function<int(int count)>;

// Drops the entry in use (when there is one) and picks another: the only one left, or one at
// random. Returns the picked address, or null when the list is now empty (index -1): the caller
// then logs and falls back to its built-in endpoint.
const std::string* PickServiceAddress(ServiceAddressList& list, const ServiceRandom& random = {});
