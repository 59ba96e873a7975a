#include "platform/Module.h"
#include "platform/Errors.h"

ModuleHandle LoadModule(const char*, DWORD* error) { if (error) *error = ERROR_MOD_NOT_FOUND; return nullptr; }
void* FindExport(ModuleHandle, const char*, DWORD* error) { if (error) *error = ERROR_PROC_NOT_FOUND; return nullptr; }
bool FreeModule(ModuleHandle) { return false; }
std::string GetModuleError() { return {}; }
std::string GetProgramPath() { return {}; }
std::string GetProgramFolder() { return {}; }
std::string GetModuleFolder(const void*) { return {}; }
