/*
 * Prepares the hall's folders, Facekit and skin pack at start, and is the common route for its
 * message boxes. InitGlobalResource derives all paths from the program path, so the work folder is
 * settled before anything that builds on it. Only an overlong work folder or a Facekit failure
 * makes it return false; a missing skin pack is reported and tolerated. Message calls fill a
 * tagMesssageBox and meet in ShowBox, where an installed presenter replaces the real dialogs.
 */
#include "hall/program/GlobalUnits.h"

#include "common/AppConfig.h"
#include "common/LogFile.h"
#include "kits/sharekit/ResData.h"
#include "kits/skinkit/DlgMessageBox.h"
#include "kits/skinkit/SkinWndObject.h"
#include "kits/corekit/GbkText.h"
#include "platform/Module.h"
#include "platform/Paths.h"

#include <QMessageBox>

#include <cstring>
#include <unistd.h>

#ifndef VELK_HALL_FILE_VERSION
// Applies only when the build does not define the version itself.
#define VELK_HALL_FILE_VERSION "1.0"
#endif

namespace {

// One presenter is shared by the whole process. As a local static it is constructed on first use,
// whatever the order of other global objects.
CGlobalUnits::MessagePresenter& Presenter() {
    static CGlobalUnits::MessagePresenter presenter;
    return presenter;
}

int ShowBox(const tagMesssageBox& box, QWidget* parent, bool plain) {
    // An installed presenter takes over both kinds of box, and its return value becomes the
    // answer.
    if (Presenter()) return Presenter()(box, parent, plain);
    // The plain box uses Qt alone and reports IDOK however it was closed.
    if (plain) {
        QMessageBox::information(parent, GbkToQString(box.szCaption), GbkToQString(box.szText));
        return IDOK;
    }
    CDlgMessageBox dialog(box, parent);
    return dialog.DoModal();
}

// Copies a path into a field; a path that does not fit is refused (empty), never cut.
bool CopyPath(char* field, std::size_t size, const std::string& path) {
    // The extra byte is for the terminator: a 10-byte field takes a path of at most 9 bytes. A cut
    // path could name a different folder.
    if (path.size() + 1 > size) {
        field[0] = 0;
        return false;
    }
    std::memcpy(field, path.c_str(), path.size() + 1);
    return true;
}

}  // namespace

// Unlike CopyPath, shortens text that is too long. At most size - 1 bytes are copied, leaving room
// for the terminator, and null text gives an empty field.
void CopyCut(char* field, std::size_t size, const char* text) {
    if (field == nullptr || size == 0) return;
    if (text == nullptr) text = "";
    const std::size_t length = GbkPrefixLength(text, size - 1);
    std::memcpy(field, text, length);
    field[length] = 0;
}

CGlobalUnits::CGlobalUnits()
    : m_FacekitResHelper(FACEKIT_CREATE_NAME, FACEKIT_MODULE_NAME, IID_IFacekitRes, VER_IFacekitRes) {
    // Clearing by bytes requires m_UserData to remain a plain data structure.
    std::memset(&m_UserData, 0, sizeof(m_UserData));
    m_szResDirectory[0] = 0;
    m_szWorkDirectory[0] = 0;
    m_szUserDirectory[0] = 0;
    CopyCut(m_szHomeURL, "127.0.0.1");
}

CGlobalUnits::~CGlobalUnits() { FreeGlobalResource(); }

void CGlobalUnits::FreeGlobalResource() {
    // The skin windows share this pointer, so it is withdrawn before the object is deleted. Data
    // set by someone else is left in place.
    if (CSkinWndObject::GetResData() == m_pResData) CSkinWndObject::SetResData(nullptr);
    delete m_pResData;
    m_pResData = nullptr;
    m_FacekitResHelper.CloseInstance();
}

bool CGlobalUnits::InitGlobalResource() { return InitGlobalResource(GetProgramPath(), GetUserProfileFolder()); }

bool CGlobalUnits::InitGlobalResource(const std::string& programPath, const std::string& profileFolder) {
    // 1. The program's folder is the work folder and the current directory.
    const std::size_t slash = programPath.rfind('/');
    // For /opt/hall/Hall the work folder is /opt/hall and the resource folder becomes
    // /opt/hall/Res. A program directly under the root gives an empty string, which is why the
    // module path below falls back to "/".
    const std::string work = slash == std::string::npos ? std::string() : programPath.substr(0, slash);
    if (!CopyPath(m_szWorkDirectory, sizeof(m_szWorkDirectory), work)) {
        g_LogFile.Log("[VelkClient]程序目录过长：%s", programPath.c_str());
        return false;
    }
    if (!work.empty() && chdir(m_szWorkDirectory) != 0) g_LogFile.Log("[VelkClient]无法进入程序目录：%s", m_szWorkDirectory);
    // 2. The user folder: $HOME/<program base name>.
    CopyPath(m_szUserDirectory, sizeof(m_szUserDirectory), profileFolder + "/" + GetProgramBaseName(programPath));
    // 3. The resource folder.
    CopyPath(m_szResDirectory, sizeof(m_szResDirectory), work + "/Res");

    // 4. Facekit, from the program's own folder.
    if (!m_FacekitResHelper.SetModulePath(work.empty() ? "/" : m_szWorkDirectory) || !m_FacekitResHelper.CreateInstance()) {
        g_LogFile.Log("[VelkClient]%s", m_FacekitResHelper.m_szErrorText);
        return false;
    }

    // 5. The skin pack; the hall runs without skin images when it is missing.
    if (CSkinWndObject::GetResData() == m_pResData) CSkinWndObject::SetResData(nullptr);
    // A repeated initialisation replaces the earlier pack instead of leaking it.
    delete m_pResData;
    m_pResData = new CResData;
    const std::string pack = std::string(m_szResDirectory) + "/Frame.dat";
    // The skin windows get the pack only once it has loaded; after a failure they keep no pointer
    // to it.
    if (m_pResData->LoadResFromData(pack)) {
        CSkinWndObject::SetResData(m_pResData);
    } else {
        g_LogFile.Log("[VelkClient]全局资源加载失败：%s", m_pResData->GetLastError().c_str());
        // A plain box, since the skin that the normal dialog would use has just failed to load.
        ShowSystemMessage("全局资源加载失败！");
    }
    return true;
}

void CGlobalUnits::SetHomeURL(const char* url) { CopyCut(m_szHomeURL, url); }

int CGlobalUnits::ShowMessageBox(const char* text, const char* caption, UINT style, int option1, int option2, QWidget* parent) {
    tagMesssageBox box;
    // Zeroing first gives every field not set below a defined value.
    std::memset(&box, 0, sizeof(box));
    box.nOptionOne = option1;
    CopyCut(box.szText, text);
    CopyCut(box.szCaption, caption);
    box.nStyle = static_cast<int>(style);
    box.nOptionTwo = option2;
    return ShowBox(box, parent, false);
}

int CGlobalUnits::PresentMessageBox(const tagMesssageBox& box, QWidget* parent) { return ShowBox(box, parent, false); }

// The caption stays empty and there is no parent, so this works before any window exists.
int CGlobalUnits::ShowSystemMessage(const char* text) {
    tagMesssageBox box;
    std::memset(&box, 0, sizeof(box));
    CopyCut(box.szText, text);
    return ShowBox(box, nullptr, true);
}

void CGlobalUnits::SetMessagePresenter(MessagePresenter presenter) { Presenter() = std::move(presenter); }

std::string CGlobalUnits::GetExeVersion() { return GetExeVersion(GetProgramPath()); }

std::string CGlobalUnits::GetExeVersion(const std::string& programPath) {
    // The version is built into the program; a path longer than the reader takes gives "1.0".
    if (programPath.empty() || programPath.size() > 199) return "1.0";
    return VELK_HALL_FILE_VERSION;
}
