#pragma once
// Paths, the logged-in user and the objects the whole hall shares.

#include "common/TempldateHelper.h"
#include "common/interfaces/FacekitRes.h"
#include "hall/program/GlobalHotKey.h"
#include "platform/Types.h"

#ifdef VELK_HAVE_HALL_TREE
#include "hall/tree/ServerListManager.h"
#endif

#include <functional>
#include <string>

class CResData;
class QObject;
class QWidget;
struct tagMesssageBox;

using CFacekitResHelper = CTempldateHelper<IFacekitRes>;

inline constexpr char FACEKIT_MODULE_NAME[] = "Facekit.so";
inline constexpr char FACEKIT_CREATE_NAME[] = "CreateFacekitRes";

// The logged-in user, cleared whole at every logout.
struct tagHallUserData {
    WORD wFaceID;
    BYTE cbGender;
    char szAccount[260];
    char szNickName[260];
    char szPassword[302];
    char szSignature[262];
};

// Copies text into a field of `size` bytes, cut on a whole GBK character so it never overflows.
void CopyCut(char* field, std::size_t size, const char* text);
template <std::size_t N>
void CopyCut(char (&field)[N], const char* text) {
    CopyCut(field, N, text);
}

class CGlobalUnits {
public:
    // Shows a message box and returns the pressed button. `plain` is the system's own box (used
    // before the skin is ready); otherwise the skinned CDlgMessageBox. Tests replace it.
    using MessagePresenter = std::function<int(const tagMesssageBox& box, QWidget* parent, bool plain)>;

    CGlobalUnits();
    virtual ~CGlobalUnits();
    CGlobalUnits(const CGlobalUnits&) = delete;
    CGlobalUnits& operator=(const CGlobalUnits&) = delete;

    // Folders from the running program and $HOME, Facekit's component, the skin pack.
    bool InitGlobalResource();
    // The same for a given program path and profile folder.
    bool InitGlobalResource(const std::string& programPath, const std::string& profileFolder);
    // Releases Facekit and the skin pack (the process is ending).
    void FreeGlobalResource();

    void SetHomeURL(const char* url);
    void SetLoggedIn(bool bLoggedIn) { m_bLoggedIn = bLoggedIn ? 1 : 0; }
    bool IsLoggedIn() const { return m_bLoggedIn != 0; }

    static int ShowMessageBox(const char* text, const char* caption, UINT style, int option1, int option2, QWidget* parent);
    // The skinned box for a filled record (the login dialog fills its own).
    static int PresentMessageBox(const tagMesssageBox& box, QWidget* parent);
    // The system's plain box with the text.
    static int ShowSystemMessage(const char* text);
    // Replaces how boxes are shown; an empty presenter restores the modal dialogs.
    static void SetMessagePresenter(MessagePresenter presenter);

    // Registers the hot-key word system-wide for the window, which then gets the hot-key
    // message with the id; the word's shift, control and alt flags become the system's. False
    // (logged) without X11 or when the key is taken. One key for the hall.
    bool RegisterHotKey(QObject* window, int id, WORD hotKey) { return m_HotKey.Register(window, id, hotKey); }
    void UnregisterHotKey() { m_HotKey.Unregister(); }

    // The "FileVersion" of the running program: "1.0" when it cannot be read.
    static std::string GetExeVersion();
    static std::string GetExeVersion(const std::string& programPath);

    IFacekitRes* GetFacekitRes() const { return m_FacekitResHelper.GetInterface(); }

    char m_szHomeURL[256];
    tagHallUserData m_UserData;
    CResData* m_pResData = nullptr;
    char m_szResDirectory[260];
    char m_szWorkDirectory[260];
    char m_szUserDirectory[260];
    BYTE m_bLoggedIn = 0;
#ifdef VELK_HAVE_HALL_TREE
    CServerListManager m_ServerListManager;  // the service tree
#endif
    CFacekitResHelper m_FacekitResHelper;
    CGlobalHotKey m_HotKey;
    // The download dialog (CDlgDownLoad, made on first use) joins here with the download list.
};
