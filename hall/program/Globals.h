#pragma once
// The hall's process-wide objects. All are defined in Globals.cpp, in the order they are built;
// they are destroyed in the reverse order at process exit.

#include "common/LogFile.h"
#include "common/TempldateHelper.h"
#include "common/interfaces/DataProcessEngine.h"
#include "common/interfaces/NamedPipeEngine.h"
#include "common/interfaces/UserServiceEngine.h"
#include "hall/program/GlobalAttemper.h"
#include "hall/program/GlobalOption.h"
#include "hall/program/GlobalUnits.h"
#include "platform/Event.h"

class CQiyanPlazaApp;
class CQiyanFrame;

inline constexpr char SESSION_GATEWAY_MODULE[] = "SessionGateway.so";
inline constexpr char PROFILE_GATEWAY_MODULE[] = "ProfileGateway.so";
inline constexpr char PIPEKIT_MODULE[] = "Pipekit.so";

// Loaded by the session chain on the first login.
extern CTempldateHelper<INamedPipeServerEngine> g_NamedPipeServerHelper;
extern CTempldateHelper<IUnknownEx> g_DataProcessEngineHelper;
extern CTempldateHelper<IUserServiceEngine> g_UserServiceEngineHelper;
extern IDataProcessSink* g_pDataProcessSink;
extern ILogonServiceRequest* g_pLogonServiceRequest;
extern IPlazaFunctionGroup* g_pPlazaFunctionGroup;

// Manual-reset, not signalled: set when a login completes, waited on by the heartbeat.
extern Event g_hLogonEvent;
extern CQiyanPlazaApp theApp;
extern CGlobalUnits g_GlobalUnits;
extern CGlobalAttemper g_GlobalAttemper;
extern CGlobalOption g_GlobalOption;

// Set on every failure and logout path; the login dialog reads and clears it.
extern BYTE g_bRelogin;
extern CQiyanFrame* g_pMainFrame;
extern int g_nDockSide;
