/*
 * Maps each verdict on a settings file to a fixed Chinese text; a value outside the listed cases
 * still gets a non-null string.
 */
#include "common/SettingsTrustText.h"

const char* SettingsTrustReason(SettingsTrust trust) {
    switch (trust) {
        case SettingsTrust::Trusted: return "可信";
        case SettingsTrust::OwnedByOther: return "文件属于其他用户";
        case SettingsTrust::WritableByOthers: return "其他用户可以修改该文件";
        case SettingsTrust::FolderOwnedByOther: return "所在文件夹属于其他用户";
        case SettingsTrust::FolderWritableByOthers: return "其他用户可以修改所在文件夹";
    }
    return "";
}
