/*
 * Ties the loader template to one engine by giving it the creation function, library file,
 * interface id and version.
 */
#pragma once
// The loader of Pipekit's pipe client engine.

#include "common/TempldateHelper.h"
#include "common/interfaces/NamedPipeEngine.h"

class CNamedPipeClientEngineHelper : public CTempldateHelper<INamedPipeClientEngine> {
public:
    CNamedPipeClientEngineHelper()
        : CTempldateHelper("CreateNamedPipeClient", "Pipekit.so", IID_INamedPipeClientEngine,
                           VER_INamedPipeClientEngine) {}
};
