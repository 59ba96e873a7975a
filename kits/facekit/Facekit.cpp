// Facekit.so's one export.

#include "kits/facekit/FacekitRes.h"

// Exported with its plain C name, so loaders find it by that.
extern "C" __attribute__((visibility("default"))) void* CreateFacekitRes(const GUID* iid, DWORD version)
{
    return CreateComponent<CFacekitRes>(iid, version);
}
