/*
 * Drives the update dialog by button clicks and key events, then checks its result, its visibility
 * and the question it asked. MessageRecorder stands in for the message box, supplying the answer
 * and keeping what was shown. The fixture loads the skin for each test and publishes it through
 * g_GlobalUnits, from which the dialog takes its button faces. All but the last test show the
 * dialog without a modal loop, so results can be read straight after the action.
 */
#include "DownloadTestSupport.h"

#include "hall/program/Globals.h"
#include "hall/download/ClientUpdateDlg.h"
#include "kits/sharekit/ResData.h"
#include "kits/skinkit/SkinButton.h"
#include "kits/skinkit/SkinRichEdit.h"
#include "kits/skinkit/SkinTypes.h"
#include "platform/Paths.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

const char kWarning[] = "旧版本程序已经不能使用，如果您选择取消更新，栖岩大厅将关闭！\n你确定不对栖岩大厅进行更新吗？";

enum class Act { OkButton, ReturnKey, CancelButton, EscapeKey, CloseButton };

void Perform(CClientUpdateDlg& dlg, Act act) {
    // sendEvent delivers synchronously, so the dialog has dealt with the key when Perform returns,
    // and it needs no keyboard focus.
    auto key = [&](int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QCoreApplication::sendEvent(&dlg, &press);
    };
    switch (act) {
        case Act::OkButton: static_cast<QPushButton*>(dlg.GetControl(IDOK))->click(); break;
        case Act::ReturnKey: key(Qt::Key_Return); break;
        case Act::CancelButton: static_cast<QPushButton*>(dlg.GetControl(IDCANCEL))->click(); break;
        case Act::EscapeKey: key(Qt::Key_Escape); break;
        case Act::CloseButton: static_cast<QPushButton*>(dlg.GetControl(IDC_UPDATE_CLOSE))->click(); break;
    }
}

class ClientUpdateDlgTest : public testing::Test {
protected:
    void SetUp() override {
        resData = std::make_unique<CResData>();
        // The test needs VELK_BIN_DIR to name the folder that holds Res/Frame.dat; otherwise
        // set-up fails here and the test body does not run.
        ASSERT_TRUE(resData->LoadResFromData(GetEnvironmentVariable("VELK_BIN_DIR") + "/Res/Frame.dat"));
        g_GlobalUnits.m_pResData = resData.get();
    }
    // The global is a raw pointer into resData, so it is cleared before the fixture destroys the
    // resource.
    void TearDown() override { g_GlobalUnits.m_pResData = nullptr; }
    std::unique_ptr<CClientUpdateDlg> Make(int type) {
        auto dlg = std::make_unique<CClientUpdateDlg>();
        dlg->SetUpdateInfo(type, "http://127.0.0.1:1/VelkSetup.sh", "4.1.0.0", "4.0.7.0", "修复了若干问题", "2026-12-01");
        dlg->show();
        return dlg;
    }
    std::unique_ptr<CResData> resData;
};

// A mandatory update asks for confirmation on Cancel and Escape, but its close button leaves at
// once with IDCANCEL. An optional update never asks.
TEST_F(ClientUpdateDlgTest, EveryWayOutEndsWithItsResultAndOnlyARefusedMandatoryUpdateAsks) {
    struct Case {
        const char* what;
        int type;
        Act act;
        int result;
        bool asks;
    } cases[] = {
        {"OK", CLIENT_UPDATE_MANDATORY, Act::OkButton, IDOK, false},
        {"Return", CLIENT_UPDATE_OPTIONAL, Act::ReturnKey, IDOK, false},
        {"mandatory, close button", CLIENT_UPDATE_MANDATORY, Act::CloseButton, IDCANCEL, false},
        {"mandatory, Cancel, Yes", CLIENT_UPDATE_MANDATORY, Act::CancelButton, IDCANCEL, true},
        {"mandatory, Escape, Yes", CLIENT_UPDATE_MANDATORY, Act::EscapeKey, IDCANCEL, true},
        {"optional, Cancel", CLIENT_UPDATE_OPTIONAL, Act::CancelButton, IDCANCEL, false},
        {"optional, Escape", CLIENT_UPDATE_OPTIONAL, Act::EscapeKey, IDCANCEL, false},
        {"optional, close button", CLIENT_UPDATE_OPTIONAL, Act::CloseButton, IDCANCEL, false},
    };
    for (const Case& c : cases) {
        // A fresh recorder for each case starts the count of boxes at zero, and its IDYES answer
        // confirms the refusal wherever a question appears.
        MessageRecorder boxes(IDYES);
        auto dlg = Make(c.type);
        Perform(*dlg, c.act);
        EXPECT_EQ(dlg->result(), c.result) << c.what;
        EXPECT_FALSE(dlg->isVisible()) << c.what;
        // An assertion, because shown[0] below must not be read from an empty list.
        ASSERT_EQ(boxes.shown.size(), c.asks ? 1u : 0u) << c.what;
        if (c.asks) {
            EXPECT_EQ(boxes.shown[0].text, kWarning);
            EXPECT_EQ(boxes.shown[0].caption, "提示信息");
            EXPECT_EQ(boxes.shown[0].style, static_cast<int>(MB_YESNO | MB_ICONINFORMATION));
            EXPECT_EQ(boxes.shown[0].option1, 1);
            EXPECT_EQ(boxes.shown[0].option2, 5);
        }
    }
}

// Each refused attempt asks again and leaves the dialog open, so two attempts record two boxes.
// Only a Yes then lets Cancel end it.
TEST_F(ClientUpdateDlgTest, AnsweringNoKeepsAMandatoryUpdateOnOffer) {
    MessageRecorder boxes(IDCANCEL);  // the skinned box reports No as 2
    auto dlg = Make(CLIENT_UPDATE_MANDATORY);
    Perform(*dlg, Act::CancelButton);
    Perform(*dlg, Act::EscapeKey);
    EXPECT_EQ(boxes.shown.size(), 2u);
    EXPECT_TRUE(dlg->isVisible());
    // QDialog keeps a result of 0 until it is finished, so this shows that neither attempt ended
    // the dialog.
    EXPECT_EQ(dlg->result(), 0);
    // The same recorder now answers Yes, which shows that the earlier refusals did not block a
    // later exit.
    boxes.answer = IDYES;
    Perform(*dlg, Act::CancelButton);
    EXPECT_EQ(dlg->result(), IDCANCEL);
}

// Checks where each argument of SetUpdateInfo ends up: versions and notes in controls, the address
// and the time in members.
TEST_F(ClientUpdateDlgTest, ShowsTheVersionsAndNotesAndKeepsTheRest) {
    auto dlg = Make(CLIENT_UPDATE_OPTIONAL);
    EXPECT_EQ(static_cast<QLabel*>(dlg->GetControl(IDC_NEW_VERSION))->text(), QStringLiteral("4.1.0.0"));
    EXPECT_EQ(static_cast<QLabel*>(dlg->GetControl(IDC_CURRENT_VERSION))->text(), QStringLiteral("4.0.7.0"));
    EXPECT_EQ(static_cast<QLabel*>(dlg->GetControl(IDC_NEW_VERSION_LABEL))->text(), QString::fromUtf16(u"最 新 版 本："));
    EXPECT_EQ(static_cast<QLabel*>(dlg->GetControl(IDC_CURRENT_VERSION_LABEL))->text(), QString::fromUtf16(u"当 前 版 本："));
    auto* notes = static_cast<CSkinRichEdit*>(dlg->GetControl(IDC_UPDATE_INFO));
    EXPECT_EQ(notes->toPlainText(), QString::fromUtf16(u"修复了若干问题"));
    EXPECT_TRUE(notes->isReadOnly());
    // The new version number is red while its label is green, so the two palettes are checked
    // separately.
    EXPECT_EQ(static_cast<QLabel*>(dlg->GetControl(IDC_NEW_VERSION))->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(static_cast<QLabel*>(dlg->GetControl(IDC_NEW_VERSION_LABEL))->palette().color(QPalette::WindowText),
              QColor(89, 147, 29));
    EXPECT_EQ(dlg->m_strUpdateURL, "http://127.0.0.1:1/VelkSetup.sh");
    EXPECT_EQ(dlg->m_strUpdateTime, "2026-12-01");
    // The skin gives the buttons their faces.
    EXPECT_TRUE(static_cast<CSkinButton*>(dlg->GetControl(IDOK))->HasButtonImage());
    EXPECT_TRUE(static_cast<CSkinButton*>(dlg->GetControl(IDC_UPDATE_CLOSE))->HasButtonImage());
    // Grabbing renders the dialog into a pixmap, which runs its painting code with the skin
    // loaded.
    const QImage shot = dlg->grab().toImage();
    EXPECT_FALSE(shot.isNull());
}

TEST_F(ClientUpdateDlgTest, DoModalReturnsWhatTheUserChoseAndWorksWithoutTheSkin) {
    // The skin is withdrawn before the dialog is constructed, so no button image can be picked up
    // on the way.
    g_GlobalUnits.m_pResData = nullptr;
    CClientUpdateDlg dlg;
    dlg.SetUpdateInfo(CLIENT_UPDATE_OPTIONAL, "", "", "", "", "");
    // Queued before DoModal, which blocks until the dialog ends; the timer fires inside its event
    // loop. Passing the dialog as context drops the call if the dialog is destroyed first.
    QTimer::singleShot(50, &dlg, [&] { Perform(dlg, Act::OkButton); });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(static_cast<CSkinButton*>(dlg.GetControl(IDOK))->HasButtonImage());
}

}  // namespace
