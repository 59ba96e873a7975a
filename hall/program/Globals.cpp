/*
 * Gives storage to the hall's shared objects, from the component helpers to the main frame
 * pointer. theApp is built before g_GlobalUnits, so its destructor runs later; its main window
 * does not wait for that, because ExitInstance releases it while these globals still exist.
 */
#include "hall/program/Globals.h"

#include "hall/program/QiyanPlazaApp.h"

// One translation unit fixes the order of construction (and so the reverse order of destruction).
CTempldateHelper<INamedPipeServerEngine> g_NamedPipeServerHelper("CreateNamedPipeServer", PIPEKIT_MODULE,
                                                                 IID_INamedPipeServerEngine, VER_INamedPipeServerEngine);
CTempldateHelper<IUnknownEx> g_DataProcessEngineHelper("CreateDataProcessEngine", SESSION_GATEWAY_MODULE, IID_IUnknownEx,
                                                       VER_IUnknownEx);
CTempldateHelper<IUserServiceEngine> g_UserServiceEngineHelper("CreateUserServiceEngine", PROFILE_GATEWAY_MODULE,
                                                               IID_IUserServiceEngine, VER_IUserServiceEngine);
IDataProcessSink* g_pDataProcessSink = nullptr;
ILogonServiceRequest* g_pLogonServiceRequest = nullptr;
IPlazaFunctionGroup* g_pPlazaFunctionGroup = nullptr;

Event g_hLogonEvent(true, false);
CQiyanPlazaApp theApp;
VELK_DEFINE_LOG_FILE("velk.log");
CGlobalUnits g_GlobalUnits;
CGlobalAttemper g_GlobalAttemper;
// constinit rejects an initializer that would need code at start-up, so the options hold their
// initial values before the constructors above run.
constinit CGlobalOption g_GlobalOption;

BYTE g_bRelogin = 0;
CQiyanFrame* g_pMainFrame = nullptr;
int g_nDockSide = 0;
