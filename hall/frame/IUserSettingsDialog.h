#pragma once
// What the main frame needs of its personal profile dialog, which lives in a library above the
// frame's: its window (created hidden under the frame) and the record the session chain fetched.
// GUI thread only.

class QDialog;
struct tagUserInfo;

struct IUserSettingsDialog {
    virtual ~IUserSettingsDialog() = default;
    virtual QDialog* GetDialog() = 0;
    // Copies the record; null is ignored.
    virtual void SetUserInfo(const tagUserInfo* pUserInfo) = 0;
};
