/*
 * Runs the update prompt modally and checks that the download list comes into being only when the
 * user accepts, with the update's address in its single row. The answer must be queued before each
 * RunClientUpdate call, since that call does not return until the dialog is closed.
 */
#include "DownloadTestSupport.h"

#include "hall/program/Globals.h"
#include "hall/download/ClientUpdate.h"
#include "hall/download/ClientUpdateDlg.h"
#include "hall/download/DlgDownLoad.h"
#include "hall/download/DownLoadSink.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Presses a button of the update dialog once it is up.
void PressWhenShown(int controlId) {
    // Fires inside the modal dialog's event loop. A failed assertion leaves only this lambda, so
    // without the dialog no button is pressed.
    QTimer::singleShot(50, [controlId] {
        auto* dialog = dynamic_cast<CClientUpdateDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        static_cast<QPushButton*>(dialog->GetControl(controlId))->click();
    });
}

tagClientVersion ServerVersion() {
    tagClientVersion server;
    server.Version = "4.0.8.0";
    server.UpdateURL = "http://127.0.0.1:1/VelkSetup.sh";
    server.UpdateInfo = "修复了若干问题";
    server.LastUpdateTime = "2026-12-01";
    return server;
}

}  // namespace

TEST(ClientUpdateTest, AcceptingStartsTheUpdatesDownloadAndRefusingDoesNot) {
    MessageRecorder boxes(IDOK);
    PressWhenShown(IDCANCEL);
    EXPECT_EQ(RunClientUpdate(ClientUpdateKind::Optional, ServerVersion(), "4.0.7.0"), IDCANCEL);
    // Refusal must not even create an empty list.
    EXPECT_EQ(GetDownLoadList(), nullptr);

    // The earlier timer was single-shot, so the second prompt needs its own.
    PressWhenShown(IDOK);
    EXPECT_EQ(RunClientUpdate(ClientUpdateKind::Optional, ServerVersion(), "4.0.7.0"), IDOK);
    ASSERT_NE(GetDownLoadList(), nullptr);
    ASSERT_EQ(GetDownLoadList()->GetDownLoadCount(), 1);
    EXPECT_EQ(std::string(GetDownLoadList()->GetDownLoadItem(0)->m_szDownLoadURL), "http://127.0.0.1:1/VelkSetup.sh");
    // The list is global, so it is released here rather than left for later tests with a row still
    // in it.
    ReleaseDownLoadList();
    EXPECT_EQ(GetDownLoadList(), nullptr);
}
