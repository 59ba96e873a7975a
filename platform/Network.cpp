/*
 * Walks the system's interface list once and gives one entry per IPv4 address, so an interface
 * with two addresses appears twice.
 */
#include "platform/Network.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

std::vector<LocalAddress> GetLocalIPv4Addresses()
{
    std::vector<LocalAddress> found;
    // Kept apart so both groups stay in list order when joined.
    std::vector<LocalAddress> loopback;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return found;
    for (ifaddrs* it = list; it; it = it->ifa_next) {
        // ifa_addr may be null for an interface without an address, so that test comes first.
        if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET || !(it->ifa_flags & IFF_UP))
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(it->ifa_addr);
        if (!inet_ntop(AF_INET, &in->sin_addr, text, sizeof text))
            continue;
        LocalAddress address{it->ifa_name ? it->ifa_name : "", text};
        if (it->ifa_flags & IFF_LOOPBACK)
            loopback.push_back(std::move(address));
        else
            found.push_back(std::move(address));
    }
    freeifaddrs(list);
    found.insert(found.end(), loopback.begin(), loopback.end());
    return found;
}
