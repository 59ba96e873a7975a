// Any bytes parse; the document writes them back unchanged; a value set reads back.
#include "platform/IniDocument.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    IniDocument doc;
    doc.Parse(bytes);
    // Compared before the Set calls below, which change the document.
    if (doc.Serialize() != bytes)
        __builtin_trap();
    // The results are dropped; the calls only have to survive whatever names the input produced.
    for (const std::string& section : doc.SectionNames())
        doc.Entries(section);
    doc.Set("Fuzz", "Key", "value");
    doc.Set("PLAZA", "HOME", "http://127.0.0.1/");
    IniDocument again;
    again.Parse(doc.Serialize());
    // Looked up in another letter case, so this also checks that names fold.
    if (again.Find("fuzz", "key") != std::optional<std::string>("value") ||
        again.Find("plaza", "home") != std::optional<std::string>("http://127.0.0.1/"))
        __builtin_trap();
    again.DeleteSection("PLAZA");
    // The input may hold several PLAZA blocks with a HOME, and deletion must remove them all.
    if (again.Find("PLAZA", "HOME"))
        __builtin_trap();
    return 0;
}
