#pragma once
// Resources compiled into a module, the role of the Windows resource section. The build adds a
// file to a target as resource (type, id) with velk_add_resource (platform/Resource.cmake); it
// lands in the module's read-only image as one ELF note of owner "Velk" whose note type is the id
// and whose descriptor is the type's name, a NUL and the bytes. Reading one runs none of the
// module's code and needs no exported symbol.

#include "platform/Module.h"
#include "platform/Types.h"

#include <span>

// The bytes of resource (type, id) of a loaded module (a handle from LoadModule); empty when the
// module carries no such resource or the handle is null. They stay valid while the module is
// loaded.
std::span<const BYTE> FindModuleResource(ModuleHandle module, const char* type, DWORD id);
