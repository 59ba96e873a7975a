#pragma once
// The start-up check of the user's settings: a corrupt per-user hive is set aside and a fresh
// one started, and settings files that another user owns or could change (AppConfig.ini,
// serverlist.ini, the hive) are named in the log and to the user. Their readers refuse them by
// themselves; this tells why the hall then forgets or misses something.

#include "platform/SettingsTrust.h"

#include <string>
#include <utility>
#include <vector>

class QWidget;

class CSettingsCheck {
public:
    // Before anything reads the settings; also makes the hall log every refused file.
    void Run(const std::string& programPath, const std::string& profileFolder);
    // After the skin is loaded: one message for each kind of finding.
    void TellUser(QWidget* parent) const;

    // The name the corrupt hive now has (empty: none was found).
    const std::string& CorruptHiveAside() const { return m_strCorruptHiveAside; }
    const std::vector<std::pair<std::string, SettingsTrust>>& Refused() const { return m_Refused; }

private:
    std::string m_strCorruptHiveAside;
    std::vector<std::pair<std::string, SettingsTrust>> m_Refused;
};
