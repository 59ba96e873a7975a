#pragma once
// Shared modules: load, find an export, free; the folders of the program and of a module.

#include "platform/Types.h"

#include <string>

using ModuleHandle = void*;

// Loads with RTLD_NOW | RTLD_LOCAL. On failure returns nullptr and sets *error (and the last
// error): ERROR_MOD_NOT_FOUND (no such file, or a dependency missing), ERROR_BAD_EXE_FORMAT (not a
// loadable module), ERROR_FILENAME_EXCED_RANGE (path too long), ERROR_INVALID_PARAMETER (null).
ModuleHandle LoadModule(const char* path, DWORD* error = nullptr);
// nullptr and ERROR_PROC_NOT_FOUND when the module exports no such name.
void* FindExport(ModuleHandle module, const char* name, DWORD* error = nullptr);
bool FreeModule(ModuleHandle module);
// The loader's text for the last failure on this thread.
std::string GetModuleError();

// Full path of the running program.
std::string GetProgramPath();
// Folder of the running program, ending with '/'.
std::string GetProgramFolder();
// Folder of the module (or program) that holds the address, ending with '/'; empty if unknown.
std::string GetModuleFolder(const void* addressInModule);
