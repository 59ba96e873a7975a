#pragma once
// The wait popup: a small borderless window with a turning animation and one line of text. The
// object lives as long as the process; its window exists from ShowStatus to the matching
// HideStatus.

#include "platform/Types.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class QDialog;
class QObject;
class CSkinButton;

inline constexpr UINT IDD_STATUS = 136;
inline constexpr int IDC_STATUS_CANCEL = 1028;
inline constexpr UINT IDT_STATUS_ANIMATE = 1;
inline constexpr int STATUS_ANIMATE_MS = 200;
inline constexpr WORD STATUS_FRAME_COUNT = 8;

class CDlgStatus {
public:
    CDlgStatus() = default;
    ~CDlgStatus();
    CDlgStatus(const CDlgStatus&) = delete;
    CDlgStatus& operator=(const CDlgStatus&) = delete;

    // Creates the window when there is none; then stores text and owner and shows it on top.
    bool ShowStatus(const char* text, QObject* owner);
    // False when an owner is given and it is not the one stored; otherwise destroys the window.
    bool HideStatus(QObject* owner);

    // The animation timer's tick: next frame, repaint of the strip's rectangle.
    void OnTimer(UINT nIDEvent);
    // The cancel button: asks the owner to cancel (IDM_CANCEL_CONNECT).
    void OnCancel();

    QDialog* GetWindow() const { return m_pWindow; }
    WORD GetFrame() const { return m_wFrame; }
    const QString& GetText() const { return m_strText; }
    QObject* GetOwner() const { return m_pOwner.data(); }
    CSkinButton* GetCancelButton() const { return m_btCancel; }

private:
    class StatusWindow;
    friend class StatusWindow;

    WORD m_wFrame = 0;
    QPointer<QObject> m_pOwner;
    QString m_strText;
    CSkinButton* m_btCancel = nullptr;
    QPointer<QDialog> m_pWindow;
};
