#pragma once
// The machine's IPv4 addresses.

#include <string>
#include <vector>

struct LocalAddress {
    std::string adapter;
    std::string ipv4;
};

// Up interfaces in adapter order, loopback included but last.
std::vector<LocalAddress> GetLocalIPv4Addresses();
