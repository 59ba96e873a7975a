#pragma once
// The service list of a platform seed, at any length, shaped like the demo seed's: 10 types, a
// kind per 1,000 services (at least 10), the services spread over the kinds, one in ten a
// desktop application (its registry key absent) and the rest web services, each with its
// version bounds.

#include <string>

// The seed's <service> and <appVersion> elements (UTF-8), for inside its <userService>.
std::string ServiceSeedRecords(int services);
