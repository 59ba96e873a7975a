#pragma once
// The registry keys of the bridge's class, ProgIDs and type library under HKEY_CLASSES_ROOT:
//   VelkComm.CCommunication.1                 = "CCommunication Class", CLSID
//   VelkComm.CCommunication                   = "CCommunication Class", CLSID, CurVer
//   CLSID\{932900E8-...}                      = "CCommunication Class", ProgID,
//                                               VersionIndependentProgID, InprocServer32 (the
//                                               module's path; value ThreadingModel), TypeLib
//   TypeLib\{000B4473-...}\1.0                = "VelkComm 1.0 Type Library", 0\win32, FLAGS, HELPDIR

#include "platform/Types.h"

#include <string>

// Writes every key (the class key anew). The module must carry its type library (resource
// TYPELIB 1). On a failure what was written is removed again and SELFREG_E_CLASS (or
// SELFREG_E_TYPELIB) comes back.
HRESULT RegisterCommunicationServer(const std::string& modulePath);
// Removes exactly what registration wrote; keys that others also use (CLSID, TypeLib, a ProgID
// key that holds more than ours) stay. Missing keys are no failure.
HRESULT UnregisterCommunicationServer();
