/*
 * Checks the settings files at start-up and reports the findings later. Run fills the list of
 * refused files and the name of a set-aside hive; TellUser only reads them, so it can wait until
 * message boxes can be shown and stays silent when both are empty.
 */
#include "hall/program/SettingsCheck.h"

#include "hall/program/GlobalUnits.h"
#include "common/AppConfig.h"
#include "common/LogFile.h"
#include "common/SettingsTrustText.h"
#include "kits/skinkit/SkinTypes.h"
#include "platform/Registry.h"

#include <cstdio>

namespace {

void LogRefused(const std::string& path, SettingsTrust trust) {
    g_LogFile.Log("[VelkClient]设置文件不可信，未被使用：%s（%s）", path.c_str(), SettingsTrustReason(trust));
}

// "/opt/hall/velk" gives "/opt/hall", and a bare "velk" gives "."; "/velk" gives an empty text,
// which still forms a root path once "/" and the file name are added.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

void CSettingsCheck::Run(const std::string& programPath, const std::string& profileFolder) {
    // Installed before the checks below, so refusals reported from here on reach the log.
    SetSettingsTrustReporter(LogRefused);
    m_Refused.clear();
    m_strCorruptHiveAside.clear();
    const std::string hive = RegHivePath(HKEY_CURRENT_USER);
    const std::string files[] = {GetAppConfigPath(profileFolder, programPath),
                                 FolderOf(programPath) + "/" + SERVERLIST_FILE_NAME, hive};
    // The hive is checked here before it may be moved below, so an entry for it describes the file
    // as it was found.
    for (const std::string& file : files) {
        if (file.empty()) continue;
        const SettingsTrust trust = CheckSettingsTrust(file);
        if (trust != SettingsTrust::Trusted) m_Refused.emplace_back(file, trust);
    }
    // Only a hive the user alone controls is moved.
    if (!hive.empty() && RegSetAsideCorruptHive(HKEY_CURRENT_USER, &m_strCorruptHiveAside))
        g_LogFile.Log("[VelkClient]用户设置文件已损坏，已另存为%s，并新建用户设置文件", m_strCorruptHiveAside.c_str());
}

void CSettingsCheck::TellUser(QWidget* parent) const {
    if (!m_strCorruptHiveAside.empty()) {
        char text[512];
        std::snprintf(text, sizeof text, "您的用户设置文件已损坏，已另存为：\n%s\n\n大厅已新建用户设置文件，登录后将重新记住您的帐号。",
                      m_strCorruptHiveAside.c_str());
        CGlobalUnits::ShowMessageBox(text, "提示信息", MB_ICONWARNING, 1, 5, parent);
    }
    if (!m_Refused.empty()) {
        // One box lists the refused files together, in the order they were checked, each with its
        // reason.
        std::string text = "以下设置文件可能被其他用户改动，大厅没有使用：\n";
        for (const auto& [path, trust] : m_Refused) text += "\n" + path + "（" + SettingsTrustReason(trust) + "）";
        text += "\n\n请确保这些文件及其所在文件夹只属于您，并且只有您可以修改。";
        CGlobalUnits::ShowMessageBox(text.c_str(), "提示信息", MB_ICONWARNING, 1, 5, parent);
    }
}
