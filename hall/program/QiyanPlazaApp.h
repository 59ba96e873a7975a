#pragma once
// The hall application: single-instance guard, start-up and shutdown.

#include "hall/program/PlatformEvent.h"
#include "kits/skinkit/SkinRecordFile.h"

#include <memory>
#include <string>

class CQiyanFrame;
class QLocalServer;

// The name of the running hall, shared by the start-up lock and the instance's local server.
inline constexpr char HALL_INSTANCE_NAME[] = "MorlanQiyanPlaza";

class CQiyanPlazaApp {
public:
    CQiyanPlazaApp();
    virtual ~CQiyanPlazaApp();
    CQiyanPlazaApp(const CQiyanPlazaApp&) = delete;
    CQiyanPlazaApp& operator=(const CQiyanPlazaApp&) = delete;

    // Runs after the QApplication exists. False ends the process.
    virtual bool InitInstance();
    // The same for a given program path and profile folder.
    bool InitInstance(const std::string& programPath, const std::string& profileFolder);
    virtual int ExitInstance();

    CQiyanFrame* GetMainWnd() const { return m_pMainWnd.get(); }
    // Where the running hall listens for a second start (inside the user's runtime folder).
    static std::string InstanceServerPath();

    CSkinRecordFile m_SkinRecordFile;
    CPlatformEvent m_PlatformEvent;

private:
    // Asks a running hall to come forward; true when one answered.
    static bool SignalRunningInstance();
    bool ListenForSecondStarts();

    std::unique_ptr<CQiyanFrame> m_pMainWnd;
    std::unique_ptr<QLocalServer> m_pInstanceServer;
};
