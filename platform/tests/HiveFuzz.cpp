// Any bytes are parsed or refused without harm; what parses writes out in a form that reads
// back to the same tree.
#include "platform/RegistryHive.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    RegNode root;
    if (!RegistryHive::Parse(std::string_view(reinterpret_cast<const char*>(data), size), &root))
        return 0;
    std::string once = RegistryHive::Serialize(root);
    RegNode again;
    if (!RegistryHive::Parse(once, &again) || RegistryHive::Serialize(again) != once)
        __builtin_trap();
    return 0;
}
