// The module's two create functions, the only names it exports.

#include "common/UnknownEx.h"
#include "kits/pipekit/NamedPipeClientEngine.h"
#include "kits/pipekit/NamedPipeServerEngine.h"

#define PIPEKIT_EXPORT extern "C" __attribute__((visibility("default")))

PIPEKIT_EXPORT void* CreateNamedPipeServer(const GUID* iid, DWORD version)
{
    return CreateComponent<CNamedPipeServerEngine>(iid, version);
}

PIPEKIT_EXPORT void* CreateNamedPipeClient(const GUID* iid, DWORD version)
{
    return CreateComponent<CNamedPipeClientEngine>(iid, version);
}
