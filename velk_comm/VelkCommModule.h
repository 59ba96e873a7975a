#pragma once
// Module-wide state of the bridge: the one pipe client engine of the process, the module's own
// folder, and the lock that lets one pipe exchange run at a time for all objects.

#include "platform/CriticalSection.h"
#include "velk_comm/NamedPipeClientEngineHelper.h"

#include <string>

extern CNamedPipeClientEngineHelper g_NamedPipeClientHelper;
// The module's folder, ending with '/'; empty when the module's path is unknown or too long.
extern char g_szModuleFolder[260];
// Held from the connect check to the end of the read of one method call.
extern CriticalSection g_ExchangeLock;

// Creates the pipe client engine from Pipekit in the module's own folder (by absolute path only).
// True when the engine exists afterwards.
bool LoadPipeClientEngine();

// Absolute path of this module, empty when unknown.
std::string GetModuleFilePath();
