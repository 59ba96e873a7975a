/*
 * Finds a resource in the ELF notes of a module already mapped into the process.
 * FindModuleResource gets the module's link_map from its handle, dl_iterate_phdr offers loaded
 * objects to Visit until one matches, and SearchNotes walks that object's note segments. They
 * share one Search, where the first match ends the work; the result points straight into the
 * module's memory.
 */
#include "platform/Resource.h"

#include <cstring>
#include <dlfcn.h>
#include <link.h>

namespace {

const char kOwner[] = "Velk";

struct Search {
    const link_map* map;
    const char* type;
    DWORD id;
    std::span<const BYTE> found;
};

// Rounds n up to a multiple of to, which must not be zero: Align(17, 4) is 20.
size_t Align(size_t n, size_t to) { return (n + to - 1) / to * to; }

// Walks one note segment; every length is checked against the segment, whatever it holds.
void SearchNotes(const BYTE* p, size_t size, size_t align, Search* search)
{
    const size_t typeLength = std::strlen(search->type);
    size_t at = 0;
    // Rounding can carry at past the end after the last note; testing that first keeps the
    // unsigned subtraction from wrapping.
    while (at <= size && size - at >= sizeof(ElfW(Nhdr))) {
        ElfW(Nhdr) note;
        std::memcpy(&note, p + at, sizeof note);
        size_t name = at + sizeof note;
        if (note.n_namesz > size - name)
            return;
        size_t desc = Align(name + note.n_namesz, align);
        if (desc > size || note.n_descsz > size - desc)
            return;
        // The owner's size and comparison include its NUL. The descriptor must be longer than the
        // type name to hold the NUL after it: type "icon" with 3 bytes of data has size 8, and the
        // data starts at offset 5.
        if (note.n_type == search->id && note.n_namesz == sizeof kOwner &&
            std::memcmp(p + name, kOwner, sizeof kOwner) == 0 && note.n_descsz > typeLength &&
            std::memcmp(p + desc, search->type, typeLength) == 0 && p[desc + typeLength] == 0) {
            search->found = {p + desc + typeLength + 1, note.n_descsz - typeLength - 1};
            return;
        }
        at = Align(desc + note.n_descsz, align);
    }
}

int Visit(dl_phdr_info* info, size_t, void* data)
{
    auto* search = static_cast<Search*>(data);
    // The loader's entry and this object are one when their dynamic sections are.
    bool ours = false;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum && !ours; ++i)
        ours = info->dlpi_phdr[i].p_type == PT_DYNAMIC &&
               reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr) == search->map->l_ld;
    // Zero makes dl_iterate_phdr go on to the next object; the 1 below stops it.
    if (!ours)
        return 0;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum && search->found.empty(); ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_NOTE)
            SearchNotes(reinterpret_cast<const BYTE*>(info->dlpi_addr + segment.p_vaddr), segment.p_memsz,
                        segment.p_align == 8 ? 8 : 4, search);
    }
    return 1;
}

}  // namespace

std::span<const BYTE> FindModuleResource(ModuleHandle module, const char* type, DWORD id)
{
    link_map* map = nullptr;
    if (!module || !type || dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map)
        return {};
    Search search{map, type, id, {}};
    dl_iterate_phdr(&Visit, &search);
    return search.found;
}
