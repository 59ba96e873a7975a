/*
 * Tests the profile dialog from opening to closing, mostly with a fake user service and once
 * through the gateway to a simulated platform. Showing the dialog fills its page from the record;
 * OK collects the edits, sends the whole record if something changed, then updates the user block
 * in g_GlobalUnits and remembers the face in the registry. The tests follow how far each path
 * gets: a refused address stops everything, a failed update still closes the dialog, and
 * cancelling drops the edits. The fixture resets the registry key, the user block, the message
 * presenter and the service pointer, which are all global.
 */
#include "hall/profile/UserInfoSetDlg.h"

#include "hall/program/Globals.h"
#include "kits/corekit/GbkText.h"
#include "kits/skinkit/DlgMessageBox.h"
#include "kits/skinkit/SkinDpi.h"
#include "platform/Paths.h"
#include "platform/Registry.h"

#include "ProfileTestEnv.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>

#include <cstring>
#include <string>
#include <vector>

#ifdef VELK_HAVE_PLATFORM_SIM
#include "tools/platform_sim/PlatformSim.h"
#include "tools/platform_sim/UserService.h"

#include <fstream>
#endif

namespace {

// ProfileGateway's interface as the dialog sees it: records every update, answers `result`.
class FakeUserService : public IUserServiceEngine {
public:
    bool IsValid() override { return true; }
    bool Release() override { return true; }  // owned by the test
    void* QueryInterface(const GUID&, DWORD) override { return nullptr; }
    tagUserInfo* QueryUserInfo(const char*) override { return nullptr; }
    int UpdateUserInfo(const tagUserInfo* info) override {
        // A copy, so that later changes to the dialog's record do not alter what was sent. The
        // size of the list doubles as the number of updates.
        sent.push_back(*info);
        return result;
    }
    std::vector<tagServiceInfo>* QueryServiceInfoArray() override { return nullptr; }
    void GetNewestUpdateTime(char* out, DWORD outSize) override {
        // Gives an empty text, and writes nothing when the buffer has no room even for the
        // terminator.
        if (outSize > 0) out[0] = 0;
    }
    tagClientVersion* GetClientVersionInfo() override { return nullptr; }
    std::vector<tagAppVersion>* GetAllAppVersionInfo() override { return nullptr; }
    tagAppVersion* GetAppVersionInfo(int) override { return nullptr; }

    std::vector<tagUserInfo> sent;
    // 0 is success to the dialog; another value makes it report a failed update.
    int result = 0;
};

// Each account has a key of its own under the logon key, so an account name containing a backslash
// would reach a deeper key.
std::string FaceKey(const char* account) { return std::string(OPTION_LOGON_KEY) + "\\" + account; }

// The result tells whether the value exists, which the number alone could not, as 0 is a face too.
// A null face asks for existence only.
bool ReadFace(const char* account, DWORD* face = nullptr) {
    DWORD value = 0;
    const bool found = RegReadDword(HKEY_CURRENT_USER, FaceKey(account), "FaceID", &value);
    if (face != nullptr) *face = value;
    return found;
}

class UserInfoSetDlgTest : public testing::Test {
protected:
    void SetUp() override {
        // Drops the faces remembered by earlier tests, so ReadFace finds only what the current
        // test wrote.
        RegDeleteTree(HKEY_CURRENT_USER, OPTION_LOGON_KEY);
        std::memset(&g_GlobalUnits.m_UserData, 0, sizeof(g_GlobalUnits.m_UserData));
        std::strcpy(g_GlobalUnits.m_UserData.szAccount, "alice");
        g_GlobalUnits.m_UserData.wFaceID = 3;
        // Records the text and answers OK at once; a real modal box would wait for a user. The
        // lambda captures the fixture, so TearDown has to replace it.
        CGlobalUnits::SetMessagePresenter([this](const tagMesssageBox& box, QWidget*, bool) {
            messages.push_back(box.szText);
            return IDOK;
        });
        // A plain pointer to a member of the fixture, cleared again in TearDown before that member
        // is gone.
        g_UserServiceEngineHelper.m_pInterface = &m_Service;
        m_Record.Account = "alice";
        m_Record.NickName = "小爱";
        m_Record.Sex = "2";
        m_Record.Age = 30;
        m_Record.Email = "alice@example.cn";
        m_Record.ImageID = "3";
        m_Record.Province = 42;  // 湖北省 / 武汉市 / 洪山区 of the built region.db
        m_Record.City = 4201;
        m_Record.District = 420111;
        m_Record.FaceName = "keep.png";
        m_Record.LastUpdateDateTime = 1600000000;
        m_Dlg.Create();
        m_Dlg.SetUserInfo(&m_Record);
        m_Dlg.SetUserInfoChangedCallback([this] { ++frameRepaints; });
    }
    void TearDown() override {
        g_UserServiceEngineHelper.m_pInterface = nullptr;
        CGlobalUnits::SetMessagePresenter({});
    }
    // The cast is unchecked: the id must belong to a line edit here, and to a combo box in List.
    QLineEdit& Edit(int id) { return *static_cast<QLineEdit*>(m_Dlg.m_UserInfoSet.GetControl(id)); }
    QComboBox& List(int id) { return *static_cast<QComboBox*>(m_Dlg.m_UserInfoSet.GetControl(id)); }
    void Open() {
        m_Dlg.show();
        ProcessEvents();
    }

    FakeUserService m_Service;
    tagUserInfo m_Record;
    // Declared after the service and the record, so it is destroyed before either of them.
    CUserInfoSetDlg m_Dlg;
    std::vector<std::string> messages;
    int frameRepaints = 0;
};

TEST_F(UserInfoSetDlgTest, NewFaceWithEditsIsSentWholeAndRemembered) {
    Open();
    EXPECT_EQ(m_Dlg.GetFaceID(), 3);
    EXPECT_EQ(Edit(IDC_USER_NICKNAME).text(), GbkToQString("小爱"));
    Edit(IDC_USER_NICKNAME).setText(GbkToQString("爱丽丝"));
    m_Dlg.SetFaceID(12);
    m_Dlg.OnOK();
    ASSERT_EQ(m_Service.sent.size(), 1u);
    const tagUserInfo& sent = m_Service.sent[0];
    EXPECT_EQ(sent.NickName, "爱丽丝");
    EXPECT_EQ(sent.ImageID, "12");
    EXPECT_EQ(sent.FaceName, "keep.png");  // untouched fields travel too
    EXPECT_EQ(sent.LastUpdateDateTime, 1600000000);
    EXPECT_EQ(sent.Province, m_Record.Province);
    // The user block began with an empty nickname, face 3 and gender 0, so these values can only
    // have come from the record after the update.
    EXPECT_EQ(std::string(g_GlobalUnits.m_UserData.szNickName), "爱丽丝");
    EXPECT_EQ(g_GlobalUnits.m_UserData.wFaceID, 12);
    EXPECT_EQ(g_GlobalUnits.m_UserData.cbGender, 2);
    EXPECT_EQ(frameRepaints, 1);
    DWORD face = 0;
    ASSERT_TRUE(ReadFace("alice", &face));
    EXPECT_EQ(face, 12u);
    EXPECT_FALSE(m_Dlg.isVisible());
    EXPECT_TRUE(messages.empty());
}

TEST_F(UserInfoSetDlgTest, OkWithoutChangeSendsNothingButRemembersTheFace) {
    // Also for a profile whose region region.db does not hold.
    tagUserInfo elsewhere = m_Record;
    elsewhere.Province = 24;
    elsewhere.City = 311;
    elsewhere.District = 2596;
    m_Dlg.SetUserInfo(&elsewhere);
    Open();
    m_Dlg.OnOK();
    // The lists cannot show this region. Were their empty selection collected as -1, the record
    // would differ and an update would go out.
    EXPECT_TRUE(m_Service.sent.empty());
    m_Dlg.SetUserInfo(&m_Record);
    Open();
    m_Dlg.OnOK();
    EXPECT_TRUE(m_Service.sent.empty());
    DWORD face = 0;
    ASSERT_TRUE(ReadFace("alice", &face));
    EXPECT_EQ(face, 3u);
    EXPECT_FALSE(m_Dlg.isVisible());
}

TEST_F(UserInfoSetDlgTest, InvalidEmailKeepsTheDialogAndTheRecordUntilItIsMended) {
    Open();
    Edit(IDC_USER_NICKNAME).setText("Bob");
    // The domain has no dot, so the address is refused, while the nickname edit beside it is
    // acceptable.
    Edit(IDC_USER_EMAIL).setText("bad@address");
    m_Dlg.OnOK();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "邮箱地址填写格式错误，请正确填写！");
    EXPECT_TRUE(m_Dlg.isVisible());
    EXPECT_TRUE(m_Service.sent.empty());
    // The refusal comes before any effect: no update, no remembered face, and the good nickname is
    // not taken into the record either.
    EXPECT_FALSE(ReadFace("alice"));
    EXPECT_EQ(m_Dlg.GetUserInfo()->NickName, "小爱");
    // OK again still finds the edits and refuses the address again.
    m_Dlg.OnOK();
    // A second message shows that the first OK did not count the edits as saved. Had it done so,
    // this OK would have found no change and closed the dialog.
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_TRUE(m_Dlg.isVisible());
    EXPECT_EQ(m_Dlg.GetUserInfo()->Email, "alice@example.cn");
    // Mended, both edits go out together.
    Edit(IDC_USER_EMAIL).setText("bob@example.cn");
    m_Dlg.OnOK();
    ASSERT_EQ(m_Service.sent.size(), 1u);
    EXPECT_EQ(m_Service.sent[0].NickName, "Bob");
    EXPECT_EQ(m_Service.sent[0].Email, "bob@example.cn");
    EXPECT_FALSE(m_Dlg.isVisible());
}

TEST_F(UserInfoSetDlgTest, FailedOrMissingServiceKeepsTheUserBlock) {
    Open();
    // Makes the service take the record but answer with a failure, so sent still grows by one.
    m_Service.result = 1;
    Edit(IDC_USER_NICKNAME).setText("Bob");
    m_Dlg.SetFaceID(8);
    m_Dlg.OnOK();
    ASSERT_EQ(m_Service.sent.size(), 1u);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "修改用户信息失败！");
    EXPECT_EQ(std::string(g_GlobalUnits.m_UserData.szNickName), "");
    EXPECT_EQ(frameRepaints, 0);
    DWORD face = 0;
    // The face is remembered even after a failed update, but it is taken from the user block,
    // which still holds 3, and not from the 8 chosen in the dialog.
    EXPECT_TRUE(ReadFace("alice", &face));
    EXPECT_EQ(face, 3u);  // the user block's face
    // Unlike a refused address, a failed update does not keep the dialog open.
    EXPECT_FALSE(m_Dlg.isVisible());
    // The unsent edits did not reach the record: opened again, the saved profile shows, and
    // the same edits are sent again.
    EXPECT_EQ(m_Dlg.GetUserInfo()->NickName, "小爱");
    EXPECT_EQ(m_Dlg.GetUserInfo()->ImageID, "3");
    Open();
    EXPECT_EQ(Edit(IDC_USER_NICKNAME).text(), GbkToQString("小爱"));
    EXPECT_EQ(m_Dlg.GetFaceID(), 3);
    m_Service.result = 0;
    Edit(IDC_USER_NICKNAME).setText("Bob");
    m_Dlg.OnOK();
    // Bob counts as a change again because the record still says 小爱; a record altered by the
    // failed attempt would have matched the edit and sent nothing.
    ASSERT_EQ(m_Service.sent.size(), 2u);
    EXPECT_EQ(m_Service.sent[1].NickName, "Bob");
    EXPECT_EQ(m_Dlg.GetUserInfo()->NickName, "Bob");
    EXPECT_EQ(frameRepaints, 1);
    // Emptied so that the checks below see only what happens without a service.
    m_Service.sent.clear();
    messages.clear();

    // Not loaded: nothing sent, nothing shown, the face still remembered.
    g_UserServiceEngineHelper.m_pInterface = nullptr;
    // The OKs above have already written a face, which would satisfy the last check whatever this
    // OK did.
    RegDeleteTree(HKEY_CURRENT_USER, OPTION_LOGON_KEY);
    Open();
    Edit(IDC_USER_NICKNAME).setText("Carol");
    m_Dlg.OnOK();
    EXPECT_TRUE(m_Service.sent.empty());
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(ReadFace("alice"));
}

TEST_F(UserInfoSetDlgTest, AccountThatIsNotOneKeyNameIsNotRemembered) {
    // An empty name would put the value on the logon key itself, and the other two contain a
    // backslash and so name more than one key.
    for (const char* account : {"", "..\\evil", "a\\b"}) {
        std::strcpy(g_GlobalUnits.m_UserData.szAccount, account);
        Open();
        m_Dlg.OnOK();
    }
    HKEY key = nullptr;
    // The key may be missing altogether, since SetUp deleted it; that is a pass as well.
    if (RegOpenKeyEx(HKEY_CURRENT_USER, OPTION_LOGON_KEY, &key) == ERROR_SUCCESS) {
        char name[256];
        DWORD size = sizeof(name);
        // Index 0 is the first subkey, so a failure here means there is none.
        EXPECT_NE(RegEnumKeyEx(key, 0, name, &size), ERROR_SUCCESS) << name;
        DWORD face = 0;
        // Covers the empty account, whose face would land directly on this key.
        EXPECT_FALSE(RegReadDword(HKEY_CURRENT_USER, OPTION_LOGON_KEY, "FaceID", &face));
        RegCloseKey(key);
    }
}

TEST_F(UserInfoSetDlgTest, CancelAndReopenShowsTheRecordAgain) {
    Open();
    Edit(IDC_USER_NICKNAME).setText("Edited");
    m_Dlg.SetFaceID(20);
    m_Dlg.OnCancel();
    EXPECT_FALSE(m_Dlg.isVisible());
    // Opening again reloads the page from the record, which replaces both edits: 20 goes back to
    // 3.
    Open();
    EXPECT_EQ(Edit(IDC_USER_NICKNAME).text(), GbkToQString("小爱"));
    EXPECT_EQ(m_Dlg.GetFaceID(), 3);
    EXPECT_EQ(m_Dlg.m_CollocateBar.GetActiveItem(), &m_Dlg.m_UserInfoSet);
    // The face picture went through the user's file.
    WaitFor([] { return QFileInfo::exists(QString(g_GlobalUnits.m_szUserDirectory) + "/TempFaceSetDlg.jpg"); }, 2000);
    // The wait above only gives the file time to appear and its result is dropped; this line is
    // the check.
    EXPECT_TRUE(QFileInfo::exists(QString(g_GlobalUnits.m_szUserDirectory) + "/TempFaceSetDlg.jpg"));
    // Return in the page is the dialog's OK, Escape its Cancel.
    Edit(IDC_USER_NICKNAME).setText("Typed");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Sent to the page itself and not to a line edit or the dialog, so the page has to pass the
    // key on.
    QApplication::sendEvent(&m_Dlg.m_UserInfoSet, &enter);
    // The dialog need not be closed when sendEvent returns, so the test waits for it while events
    // are processed.
    EXPECT_TRUE(WaitFor([&] { return !m_Dlg.isVisible(); }));
    ASSERT_EQ(m_Service.sent.size(), 1u);
    EXPECT_EQ(m_Service.sent[0].NickName, "Typed");
    // Escape in the page bar cancels: nothing more is sent.
    Open();
    Edit(IDC_USER_NICKNAME).setText("Dropped");
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&m_Dlg.m_CollocateBar, &escape);
    EXPECT_TRUE(WaitFor([&] { return !m_Dlg.isVisible(); }));
    // Still the one update from the Return key above.
    EXPECT_EQ(m_Service.sent.size(), 1u);
    EXPECT_EQ(m_Dlg.GetUserInfo()->NickName, "Typed");
}

TEST_F(UserInfoSetDlgTest, FaceIdTextsAndPicker) {
    // Empty text and text that is no number both give face 0.
    const struct {
        const char* imageId;
        WORD face;
    } cases[] = {{"", 0}, {"abc", 0}, {"17", 17}};
    for (const auto& c : cases) {
        m_Record.ImageID = c.imageId;
        m_Dlg.SetUserInfo(&m_Record);
        Open();
        EXPECT_EQ(m_Dlg.GetFaceID(), c.face) << c.imageId;
        // Hidden so that the next Open really shows the dialog again and reloads the page.
        m_Dlg.hide();
    }
    // UpdateFaceID: the decimal text against ImageID.
    m_Record.ImageID = "5";
    m_Dlg.SetUserInfo(&m_Record);
    Open();
    // Face 5 as text equals the record's "5", so there is nothing to update. With face 6 the texts
    // differ, the record takes "6" and the call returns true.
    EXPECT_FALSE(m_Dlg.UpdateFaceID());
    m_Dlg.SetFaceID(6);
    EXPECT_TRUE(m_Dlg.UpdateFaceID());
    EXPECT_EQ(m_Dlg.GetUserInfo()->ImageID, "6");

    // The picker opens on the current face; its close button changes nothing.
    QTimer::singleShot(0, [&] {
        // Queued before the button handler is called, because that call returns only once the
        // picker has closed.
        WaitFor([&] { return m_Dlg.m_FaceDlg.isVisible(); });
        EXPECT_EQ(m_Dlg.m_FaceDlg.m_nSelectFace, 6);
        static_cast<QPushButton*>(m_Dlg.m_FaceDlg.GetControl(IDC_SET_FACE_CLOSE))->click();
    });
    m_Dlg.OnBnClickedSetFace();
    EXPECT_EQ(m_Dlg.GetFaceID(), 6);
    // Its OK with another face takes it.
    QTimer::singleShot(0, [&] {
        WaitFor([&] { return m_Dlg.m_FaceDlg.isVisible(); });
        // Sets the choice directly instead of clicking a cell, which is enough because OK leaves
        // the selection as it is.
        m_Dlg.m_FaceDlg.m_nSelectFace = 21;
        static_cast<QPushButton*>(m_Dlg.m_FaceDlg.GetControl(IDC_SET_FACE_OK))->click();
    });
    m_Dlg.OnBnClickedSetFace();
    EXPECT_EQ(m_Dlg.GetFaceID(), 21);
}

#ifdef VELK_HAVE_PLATFORM_SIM
// The dialog against the real ProfileGateway and the platform stand-in's user service.
TEST(UserInfoSetDlgGatewayTest, ProfileChangeReachesThePlatform) {
    platform_sim::PlatformSim sim;
    ASSERT_TRUE(sim.State().seed.load_string(reinterpret_cast<const char*>(
        u8"<seed><userService account='svc' digest='0123456789abcdef0123456789abcdef'>"
        u8"<profile Account='alice' Sex='2' Age='30' Email='a@example.cn' NickName='小爱' Province='42' City='4201'"
        u8" District='420111' ImageID='7' FaceName='f.png' LastUpdateDateTime='2021-03-04T05:06:07Z'/>"
        u8"</userService></seed>")));
    ASSERT_TRUE(sim.Start({}));
    const std::string folder = HomeDir() + "/hall_profile_tests";
    ASSERT_TRUE(MakeFolders(folder));
    {
        // The block closes the file, so its text is written out before the gateway is created.
        std::ofstream ini(folder + "/AppConfig.ini", std::ios::binary);
        const std::string url = sim.Url(platform_sim::kUserServicePath);
        // The user and digest repeat those of the userService entry in the seed.
        ini << "[ProfileGateway]\nUserID=svc\nPassWord=0123456789abcdef0123456789abcdef\nFallbackURL=" << url
            << "\n[UserService]\nmain=" << url << "\n";
    }
    g_UserServiceEngineHelper.SetModulePath(BinDir().c_str());
    ASSERT_TRUE(g_UserServiceEngineHelper.CreateInstance()) << g_UserServiceEngineHelper.m_szErrorText;
    std::memset(&g_GlobalUnits.m_UserData, 0, sizeof(g_GlobalUnits.m_UserData));
    std::strcpy(g_GlobalUnits.m_UserData.szAccount, "alice");
    {
        // The inner block destroys the dialog before CloseInstance ends the service it works with.
        CUserInfoSetDlg dlg;
        dlg.Create();
        const tagUserInfo* queried = g_UserServiceEngineHelper->QueryUserInfo("alice");
        ASSERT_NE(queried, nullptr);
        dlg.SetUserInfo(queried);
        dlg.show();
        ProcessEvents();
        auto& nick = *static_cast<QLineEdit*>(dlg.m_UserInfoSet.GetControl(IDC_USER_NICKNAME));
        nick.setText(GbkToQString("新昵称"));
        dlg.SetFaceID(9);
        dlg.OnOK();
        EXPECT_FALSE(dlg.isVisible());
    }
    // Asked again after the dialog is gone, so the values come from the service and not from the
    // dialog's record. The district was not edited and must survive the round trip.
    const tagUserInfo* stored = g_UserServiceEngineHelper->QueryUserInfo("alice");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->NickName, "新昵称");
    EXPECT_EQ(stored->ImageID, "9");
    EXPECT_EQ(stored->District, 420111);
    EXPECT_EQ(g_GlobalUnits.m_UserData.wFaceID, 9);
    DWORD face = 0;
    EXPECT_TRUE(ReadFace("alice", &face));
    EXPECT_EQ(face, 9u);
    // Closed before the simulated platform stops, as the gateway is its client.
    g_UserServiceEngineHelper.CloseInstance();
    sim.Stop();
}
#endif

}  // namespace

namespace {

// Positions are given for 96 dots per inch and scaled by multiplying first, then dividing with
// truncation. At 144 the bar's top is 144 * 143 / 96 = 214 and its width 144 * 117 / 96 = 175.
TEST(UserInfoSetDlgLayoutTest, BarAndPageAreaFollowTheScreenDensity) {
    CUserInfoSetDlg dlg;
    dlg.Create();
    dlg.show();
    ProcessEvents();
    const int d = skin::ScreenDpiX(&dlg);
    EXPECT_EQ(dlg.m_CollocateBar.geometry(), QRect(d * 12 / 96, d * 143 / 96, d * 117 / 96, d * 48 / 96));
    const QRect area = dlg.m_UserInfoSet.geometry();
    EXPECT_EQ(area.left(), d * 142 / 96);
    EXPECT_EQ(area.top(), d * 34 / 96);
    // QRect's right and bottom are the last pixels inside, so 1 is added to get the edge. The page
    // keeps 5 units free on the right and 38 below.
    EXPECT_EQ(area.right() + 1, dlg.width() - d * 5 / 96);
    EXPECT_EQ(area.bottom() + 1, dlg.height() - d * 38 / 96);
    EXPECT_EQ(dlg.m_UserInfoSet.parentWidget(), &dlg);
    // The two buttons of the bar lead to the two pages, in order.
    EXPECT_EQ(dlg.m_CollocateBar.GetActiveItem(), &dlg.m_UserInfoSet);
    EXPECT_EQ(dlg.m_UserRightView.m_cbImageIndex, 1);
}

}  // namespace
