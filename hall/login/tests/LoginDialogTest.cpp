// The login dialog: validation, the remembered accounts in the registry, automatic login, the
// hand-over to the plaza view and the first step's failure.

#include "hall/tests/HallTestSupport.h"

#include "hall/login/DlgClearAccount.h"
#include "hall/login/DlgLoginRedo.h"
#include "hall/program/Globals.h"
#include "hall/program/HallProfile.h"
#include "hall/plaza/PlazaViewItem.h"
#include "kits/corekit/GbkText.h"
#include "kits/sharekit/ResData.h"
#include "kits/skinkit/SkinTypes.h"
#include "kits/skinkit/SkinWndObject.h"
#include "platform/Registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// LogonMode and LastUserID lie directly in this section; each remembered account has a subkey with
// UserAccount, UserPassword and FaceID.
const std::string kLogonKey = "Software\\Morlan\\VelkClient\\OptionLogon";

// A plaza view that only counts the hand-overs.
class FakePlazaView : public IPlazaViewItem {
public:
    bool IsValid() override { return true; }
    bool Release() override { return true; }
    void* QueryInterface(const GUID&, DWORD) override { return nullptr; }
    HWND GetWindowHandle() override { return nullptr; }
    bool ShowLoginDialog() override { return true; }
    bool StartLogon() override {
        ++starts;
        return true;
    }
    // Hand-overs since the last reset; a login refused by validation must leave it unchanged.
    int starts = 0;
};

// The clear-accounts question answered by the test.
class TestLoginDialog : public CDlgLoginRedo {
public:
    using CDlgLoginRedo::CDlgLoginRedo;
    // This and clearSelected are what the next question returns, so a test sets them before it
    // clicks the clear button. As they stand, the selected account is forgotten.
    int answer = IDOK;
    bool clearSelected = true;
    // Tells whether the dialog got as far as the question at all.
    int asked = 0;

protected:
    int RunClearAccountDialog(bool* selected) override {
        ++asked;
        *selected = clearSelected;
        return answer;
    }
};

// Writes a remembered account without a login. Key and account name are separate, so a test can
// make them differ. A failing ASSERT leaves this helper but not the calling test.
void SeedAccount(const std::string& key, const std::string& account, DWORD face) {
    ASSERT_TRUE(RegWriteString(HKEY_CURRENT_USER, kLogonKey + "\\" + key, "UserAccount", account));
    ASSERT_TRUE(RegWriteDword(HKEY_CURRENT_USER, kLogonKey + "\\" + key, "FaceID", face));
}

// Reads the bytes as GBK, so a narrow literal passed here has to be in that encoding.
QString Q(const char* gbk) { return GbkToQString(gbk); }

// The dialog keeps its state in the registry and in globals that outlive it, so an account left by
// one test would appear in the next one's list. Both are therefore reset before and after every
// test.
class LoginDialogTest : public testing::Test {
protected:
    void SetUp() override {
        ClearHallProfile();
        g_GlobalOption = CGlobalOption();
        g_bRelogin = 0;
        std::memset(&g_GlobalUnits.m_UserData, 0, sizeof(g_GlobalUnits.m_UserData));
    }
    void TearDown() override {
        // Events still queued run before the reset, so what they change does not reach the next
        // test.
        ProcessEvents();
        ClearHallProfile();
        g_GlobalOption = CGlobalOption();
        g_bRelogin = 0;
    }
    // Types into the boxes as a user would.
    static void Type(CDlgLoginRedo& dialog, const QString& account, const QString& password) {
        dialog.AccountCombo()->setEditText(account);
        // Has to come before the password is set: for an account that is not remembered this
        // handler empties the password box.
        dialog.OnEditchangeAccount();
        dialog.PasswordEdit()->setText(password);
    }
    // A complete login as the session chain's last step stores it.
    void LogIn(const char* account, const char* password, bool remember, WORD face) {
        TestLoginDialog dialog(&m_View);
        dialog.Create();
        Type(dialog, Q(account), Q(password));
        // The box may already be checked from an earlier remembered login. A click toggles, so it
        // is made only when the state differs from the wanted one.
        if (remember != (dialog.m_bRememberPassword != 0)) dialog.RememberBox()->click();
        dialog.LogonButton()->click();
        // Shows that validation passed. The count then goes back to zero, so callers can count
        // their own hand-overs from there.
        ASSERT_EQ(m_View.starts, 1);
        m_View.starts = 0;
        // No session runs here, so account and face are put into the user data by hand before
        // SaveLogonInfo stores the login.
        CopyCut(g_GlobalUnits.m_UserData.szAccount, dialog.m_szAccount);
        g_GlobalUnits.m_UserData.wFaceID = face;
        EXPECT_TRUE(dialog.SaveLogonInfo());
        EXPECT_FALSE(dialog.HasWindow());
    }
    FakePlazaView m_View;
    MessageRecorder m_Messages;
};

TEST_F(LoginDialogTest, FirstStartShowsEmptyBoxes) {
    CDlgLoginRedo dialog(&m_View);
    ASSERT_TRUE(dialog.Create());
    EXPECT_FALSE(dialog.Create());  // one window at a time
    EXPECT_EQ(dialog.AccountCombo()->count(), 0);
    EXPECT_TRUE(dialog.AccountCombo()->currentText().isEmpty());
    EXPECT_TRUE(dialog.PasswordEdit()->text().isEmpty());
    EXPECT_EQ(dialog.m_dwFaceID, 0u);
    EXPECT_FALSE(dialog.RememberBox()->isChecked());
    EXPECT_FALSE(dialog.AutoLoginBox()->isChecked());
    // The same 41 at which validation cuts a longer password; m_szPassword has 44 bytes, which
    // leaves room for the terminator.
    EXPECT_EQ(dialog.PasswordEdit()->maxLength(), 41);
    EXPECT_EQ(dialog.GetWindow()->windowTitle(), QString::fromUtf16(u"登录栖岩大厅"));
}

TEST_F(LoginDialogTest, ValidationNamesWhatIsMissing) {
    // The account is trimmed before it is checked, so three blanks give the same message as an
    // empty box.
    struct Case {
        const char16_t* account;
        const char16_t* password;
        const char* message;  // null: valid
    } cases[] = {
        {u"", u"pw", "用户登录帐号不能为空，请重新输入登录帐号！"},
        {u"   ", u"pw", "用户登录帐号不能为空，请重新输入登录帐号！"},
        {u"bob", u"", "登录密码不能为空，请重新输入登录密码！"},
        {u"  bob  ", u"pw", nullptr},
    };
    for (const Case& c : cases) {
        // The recorder and the view outlive the round, so both are reset for each case.
        m_Messages.shown.clear();
        m_View.starts = 0;
        CDlgLoginRedo dialog(&m_View);
        dialog.Create();
        // Shown so that the outcome is visible: a valid login hides the window, a refused one
        // leaves it open for correction.
        dialog.GetWindow()->show();
        Type(dialog, QString::fromUtf16(c.account), QString::fromUtf16(c.password));
        dialog.LogonButton()->click();
        if (c.message == nullptr) {
            EXPECT_TRUE(m_Messages.shown.empty());
            EXPECT_EQ(m_View.starts, 1);
            EXPECT_STREQ(dialog.m_szAccount, "bob");  // trimmed
            EXPECT_STREQ(dialog.m_szPassword, "pw");
            EXPECT_FALSE(dialog.GetWindow()->isVisible());
        } else {
            ASSERT_EQ(m_Messages.shown.size(), 1u);
            EXPECT_EQ(m_Messages.shown[0].text, c.message);
            EXPECT_EQ(m_Messages.shown[0].caption, "提示信息");
            EXPECT_EQ(m_Messages.shown[0].style, 64);
            EXPECT_EQ(m_View.starts, 0);
            EXPECT_TRUE(dialog.GetWindow()->isVisible());
        }
    }
}

TEST_F(LoginDialogTest, LogonByUserIdHidesTheAccountBoxAndWantsANumber) {
    ASSERT_TRUE(RegWriteDword(HKEY_CURRENT_USER, kLogonKey, "LogonMode", 1));
    // This name reaches m_szAccount in this mode too, and validating a numeric ID must not
    // overwrite it.
    ASSERT_TRUE(RegWriteString(HKEY_CURRENT_USER, kLogonKey, "LastUserID", "lee"));
    CDlgLoginRedo dialog(&m_View);
    dialog.Create();
    EXPECT_EQ(dialog.m_nLogonMode, 1);
    // The window is not shown in this test, so isVisible() would be false for every control.
    // isHidden() reports whether the combo itself was hidden.
    EXPECT_TRUE(dialog.AccountCombo()->isHidden());
    dialog.PasswordEdit()->setText(QStringLiteral("pw"));
    EXPECT_FALSE(dialog.ValidateInput(true));
    ASSERT_EQ(m_Messages.shown.size(), 1u);
    EXPECT_EQ(m_Messages.shown[0].text, "用户登录 ID 不能为空，请重新输入登录 ID ！");
    // The hidden combo still holds the text that is validated. Blanks around the number are
    // dropped, so " 123 " gives 123.
    dialog.AccountCombo()->setEditText(QStringLiteral(" 123 "));
    EXPECT_TRUE(dialog.ValidateInput(true));
    EXPECT_EQ(dialog.m_nUserID, 123u);
    EXPECT_STREQ(dialog.m_szAccount, "lee");  // the account as it stands

    // Any other mode counts as logon by account.
    ASSERT_TRUE(RegWriteDword(HKEY_CURRENT_USER, kLogonKey, "LogonMode", 2));
    CDlgLoginRedo other(&m_View);
    other.Create();
    EXPECT_EQ(other.m_nLogonMode, 0);
    EXPECT_FALSE(other.AccountCombo()->isHidden());
}

TEST_F(LoginDialogTest, ClearAccountDialogAsksForOneOrAll) {
    CDlgClearAccount dialog;
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf16(u"清除账号信息"));
    // Forgetting just the selected account is the default, and m_bClearSelected follows a click at
    // once, without waiting for OK.
    EXPECT_TRUE(dialog.SelectedRadio()->isChecked());
    EXPECT_EQ(dialog.m_bClearSelected, 1);
    dialog.AllRadio()->click();
    EXPECT_EQ(dialog.m_bClearSelected, 0);
    dialog.SelectedRadio()->click();
    EXPECT_EQ(dialog.m_bClearSelected, 1);
}

TEST_F(LoginDialogTest, ClearAccountDialogPaintsTheSkinsFrameTitleAndIcon) {
    const QImage icon(QString::fromStdString(BinDir() + "/Res/MessageBox/Information.ico"));
    // The size fixes the probe point below: drawn at (20, 50), the icon covers x 20 to 51 and y 50
    // to 81, so (24, 66) is four pixels in from its left edge at half height.
    ASSERT_EQ(icon.size(), QSize(32, 32));
    CResData pack;
    ASSERT_TRUE(pack.LoadResFromData(BinDir() + "/Res/Frame.dat"));
    // The work directory is shared by the whole program. The full buffer is saved here and put
    // back at the end, so later tests find it unchanged.
    char savedWork[sizeof(g_GlobalUnits.m_szWorkDirectory)];
    std::memcpy(savedWork, g_GlobalUnits.m_szWorkDirectory, sizeof(savedWork));
    // Points the work directory at the folder whose Res files were checked above.
    std::snprintf(g_GlobalUnits.m_szWorkDirectory, sizeof(savedWork), "%s", BinDir().c_str());
    // The icon is expected in both rounds; frame, title band and title image need the skin pack.
    for (bool skinned : {true, false}) {
        SCOPED_TRACE(skinned ? "with the skin" : "without the skin");
        CSkinWndObject::SetResData(skinned ? &pack : nullptr);
        CDlgClearAccount dialog;
        ASSERT_TRUE(dialog.Create());
        // grab() renders the dialog without showing it, and the fixed format makes the pixel reads
        // independent of the screen's.
        const QImage shot = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int w = shot.width(), h = shot.height();
        // The icon at (20, 50): its blue disc left of the white sign.
        const QColor disc = shot.pixelColor(24, 66);
        // A margin rather than an exact colour, so shading inside the disc does not matter.
        EXPECT_GT(disc.blue(), disc.red() + 60) << disc.name().toStdString();
        if (!skinned) continue;
        // The title band of the frame, the bottom edge's outer line, the white body.
        const QColor band = shot.pixelColor(w / 2, 3);
        EXPECT_LT(band.red(), 120);
        EXPECT_EQ(shot.pixelColor(w / 2, h - 1), QColor(25, 62, 104));
        EXPECT_EQ(shot.pixelColor(8, h - 8), QColor(Qt::white));
        // The caption's text in near-white inside (35, 7)-(width - 45, 27).
        int light = 0;
        // Covers 20 rows, 7 to 26, and the columns between the title image and the right end.
        // Counting bright pixels instead of comparing a picture keeps the check independent of the
        // font.
        for (int y = 7; y < 27; ++y)
            for (int x = 35; x < w - 45; ++x) light += qGray(shot.pixel(x, y)) > 150 ? 1 : 0;
        EXPECT_GT(light, 20);
        // The title image at (3, 7) is the hall's mark, not the plain band.
        EXPECT_NE(shot.pixelColor(14, 17), shot.pixelColor(w / 2, 17));
    }
    // The skin is set for the class as a whole while the pack is local, so it has to be taken out
    // before the pack is destroyed.
    CSkinWndObject::SetResData(nullptr);
    std::memcpy(g_GlobalUnits.m_szWorkDirectory, savedWork, sizeof(savedWork));
}

TEST_F(LoginDialogTest, EnterLogsInAndEscapeCloses) {
    CDlgLoginRedo dialog(&m_View);
    dialog.Create();
    dialog.GetWindow()->show();
    Type(dialog, QStringLiteral("mia"), QStringLiteral("pw"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The key goes to the password box and not to the window, as it does when the user has just
    // typed there.
    QCoreApplication::sendEvent(dialog.PasswordEdit(), &enter);
    EXPECT_EQ(m_View.starts, 1);
    EXPECT_FALSE(dialog.GetWindow()->isVisible());

    // OK merely hid the window, so the same one can be shown again; Escape, in contrast, destroys
    // it.
    dialog.GetWindow()->show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog.PasswordEdit(), &escape);
    EXPECT_FALSE(dialog.HasWindow());
    // Lets events left over from the destroyed window run before a new one is built.
    ProcessEvents();
    // The next showing builds the window again, with the members as they were.
    ASSERT_TRUE(dialog.Create());
    EXPECT_STREQ(dialog.m_szAccount, "mia");
}

TEST_F(LoginDialogTest, LongAccountAndPasswordAreCut) {
    CDlgLoginRedo dialog(&m_View);
    dialog.Create();
    // m_szAccount has 32 bytes, so 31 of the 40 characters and the terminator fit. Of the 60
    // password characters 41 remain, the limit of the edit box.
    Type(dialog, QString(40, QLatin1Char('a')), QString(60, QLatin1Char('p')));
    ASSERT_TRUE(dialog.ValidateInput(false));
    EXPECT_EQ(std::strlen(dialog.m_szAccount), 31u);
    EXPECT_EQ(std::strlen(dialog.m_szPassword), 41u);
}

TEST_F(LoginDialogTest, AutoLoginImpliesRememberedPassword) {
    CDlgLoginRedo dialog(&m_View);
    dialog.Create();
    // Automatic login needs a stored password, so switching it on also checks the remember box,
    // and clearing that box below switches automatic login off again.
    dialog.AutoLoginBox()->click();
    EXPECT_TRUE(dialog.AutoLoginBox()->isChecked());
    EXPECT_TRUE(dialog.RememberBox()->isChecked());
    dialog.RememberBox()->click();
    EXPECT_FALSE(dialog.RememberBox()->isChecked());
    EXPECT_FALSE(dialog.AutoLoginBox()->isChecked());
    EXPECT_EQ(dialog.m_bAutoLoginChecked, 0);
}

TEST_F(LoginDialogTest, RememberedPasswordIsStoredScrambledAndUsedWithoutTyping) {
    LogIn("alice", "secret", true, 7);
    std::string last;
    ASSERT_TRUE(RegReadString(HKEY_CURRENT_USER, kLogonKey, "LastUserID", &last));
    EXPECT_EQ(last, "alice");
    std::string stored;
    ASSERT_TRUE(RegReadString(HKEY_CURRENT_USER, kLogonKey + "\\alice", "UserPassword", &stored));
    EXPECT_FALSE(stored.empty());
    // The typed password must not appear anywhere in the stored value.
    EXPECT_EQ(stored.find("secret"), std::string::npos);
    // Saving sets the rule in memory and in the registry: 3 with a remembered password, 2 without
    // one.
    EXPECT_EQ(g_GlobalOption.m_nAcountsRule, 3);
    DWORD rule = 0;
    ASSERT_TRUE(RegReadDword(HKEY_CURRENT_USER, "Software\\Morlan\\VelkClient\\GlobalOption", "AcountsRule", &rule));
    EXPECT_EQ(rule, 3u);

    // A new object, so what it shows can come only from the registry and not from members of the
    // first dialog.
    CDlgLoginRedo next(&m_View);
    next.Create();
    EXPECT_EQ(next.AccountCombo()->currentText(), QStringLiteral("alice"));
    EXPECT_EQ(next.PasswordEdit()->text(), QStringLiteral("**********"));  // ten, whatever the length
    EXPECT_EQ(next.m_dwFaceID, 7u);
    EXPECT_TRUE(next.RememberBox()->isChecked());
    // The box holds nothing but the mask. As nobody typed, OK must use the password loaded from
    // the registry and not send the ten asterisks.
    next.LogonButton()->click();
    EXPECT_EQ(m_View.starts, 1);
    EXPECT_STREQ(next.m_szPassword, "secret");

    // Typing replaces the remembered password.
    next.GetWindow()->show();
    // A change of the text has to count as an edit, so that OK takes the box's content and not the
    // password loaded before.
    next.PasswordEdit()->setText(QStringLiteral("other"));
    next.LogonButton()->click();
    EXPECT_STREQ(next.m_szPassword, "other");
}

TEST_F(LoginDialogTest, LoginWithoutRememberKeepsAccountAndFaceOnly) {
    LogIn("bob", "pw", false, 4);
    // Preset, so a read that reports success without filling its output does not pass.
    std::string stored = "x";
    ASSERT_TRUE(RegReadString(HKEY_CURRENT_USER, kLogonKey + "\\bob", "UserPassword", &stored));
    EXPECT_EQ(stored, "");
    EXPECT_EQ(g_GlobalOption.m_nAcountsRule, 2);

    CDlgLoginRedo next(&m_View);
    next.Create();
    EXPECT_EQ(next.AccountCombo()->currentText(), QStringLiteral("bob"));
    EXPECT_TRUE(next.PasswordEdit()->text().isEmpty());
    EXPECT_EQ(next.m_dwFaceID, 4u);
}

TEST_F(LoginDialogTest, AfterALogoutWithoutRememberTheLastPasswordIsGone) {
    CDlgLoginRedo dialog(&m_View);
    dialog.Create();
    Type(dialog, QStringLiteral("carol"), QStringLiteral("pw1"));
    dialog.LogonButton()->click();
    CopyCut(g_GlobalUnits.m_UserData.szAccount, "carol");
    // The copy has to be made before SaveLogonInfo, which empties m_szPassword when the password
    // is not to be remembered.
    CopyCut(g_GlobalUnits.m_UserData.szPassword, dialog.m_szPassword);
    dialog.SaveLogonInfo();
    EXPECT_STREQ(dialog.m_szPassword, "");
    EXPECT_STREQ(g_GlobalUnits.m_UserData.szPassword, "pw1");  // the session keeps its own copy
    // The next showing builds the window again: an empty box does not log in.
    dialog.Create();
    EXPECT_EQ(dialog.AccountCombo()->currentText(), QStringLiteral("carol"));
    EXPECT_TRUE(dialog.PasswordEdit()->text().isEmpty());
    dialog.LogonButton()->click();
    // Still the first hand-over: the click with the empty box was refused by validation.
    EXPECT_EQ(m_View.starts, 1);
    ASSERT_EQ(m_Messages.shown.size(), 1u);
    EXPECT_EQ(m_Messages.shown[0].text, "登录密码不能为空，请重新输入登录密码！");
    // Typing it again logs in.
    dialog.PasswordEdit()->setText(QStringLiteral("pw1"));
    dialog.LogonButton()->click();
    EXPECT_EQ(m_View.starts, 2);
}

TEST_F(LoginDialogTest, AccountListSkipsCaseTwinsAndEndsAtALongName) {
    // The two accounts differ in letter case alone. The second key is called bob2 because registry
    // key names ignore case, so "bob" would open Bob's key again.
    SeedAccount("Bob", "Bob", 2);
    SeedAccount("bob2", "bob", 3);
    SeedAccount("dave", "dave", 5);
    // This key has 32 characters and the next one 33, more than the 31 that m_szAccount can hold.
    // The account names in them are short, so it is the key's length that keeps them off the list.
    SeedAccount(std::string(32, 'm'), "mallory", 6);
    SeedAccount(std::string(32, 'm') + "z", "zed", 6);
    SeedAccount("", "", 1);
    CDlgLoginRedo dialog(&m_View);
    dialog.Create();
    QStringList items;
    for (int i = 0; i < dialog.AccountCombo()->count(); ++i) items << dialog.AccountCombo()->itemText(i);
    // One of the twins stays; which spelling it is, the test leaves open.
    EXPECT_EQ(items.filter(QStringLiteral("bob"), Qt::CaseInsensitive).size(), 1);
    EXPECT_TRUE(items.contains(QStringLiteral("dave")));
    EXPECT_FALSE(items.contains(QStringLiteral("mallory")));
    EXPECT_FALSE(items.contains(QStringLiteral("zed")));
    // The search ignores case, so "BOB" finds whichever spelling was kept. It compares whole
    // texts, though, so the mere beginning "bo" gives -1.
    EXPECT_EQ(CDlgLoginRedo::FindExactString(dialog.AccountCombo(), "BOB"), items.indexOf(items.filter(QStringLiteral("bob"), Qt::CaseInsensitive)[0]));
    EXPECT_EQ(CDlgLoginRedo::FindExactString(dialog.AccountCombo(), "bo"), -1);
}

// The account names a subkey: a backslash must not reach another key; a double-byte character
// whose second byte is a backslash is an account like any other.
TEST_F(LoginDialogTest, AccountsNameOnlyTheirOwnKey) {
    LogIn("gina", "pw-g", true, 3);
    // The account is a single backslash. Appended to the section's path as it is, it would lead to
    // the section itself.
    LogIn("\\", "pw", true, 5);
    std::string stored;
    ASSERT_TRUE(RegReadString(HKEY_CURRENT_USER, kLogonKey + "\\gina", "UserAccount", &stored));
    // Neither value may have ended up directly in the section, while gina's own key, checked
    // above, must still be readable.
    EXPECT_FALSE(RegReadString(HKEY_CURRENT_USER, kLogonKey, "UserAccount", &stored));
    DWORD face = 0;
    EXPECT_FALSE(RegReadDword(HKEY_CURRENT_USER, kLogonKey, "FaceID", &face));

    // This is now the last login, so its name, face and password are what the next dialog loads.
    LogIn("刓", "pw-k", true, 8);
    CDlgLoginRedo dialog(&m_View);
    dialog.Create();
    EXPECT_EQ(dialog.AccountCombo()->currentText(), QString::fromUtf16(u"刓"));
    EXPECT_EQ(dialog.m_dwFaceID, 8u);
    EXPECT_STREQ(dialog.m_szPassword, "pw-k");
    EXPECT_GE(CDlgLoginRedo::FindExactString(dialog.AccountCombo(), "gina"), 0);
}

TEST_F(LoginDialogTest, TypingAnAccountShowsItsFaceOrClearsThePassword) {
    LogIn("erin", "pw", true, 9);
    CDlgLoginRedo dialog(&m_View);
    dialog.Create();
    ASSERT_EQ(dialog.PasswordEdit()->text(), QStringLiteral("**********"));
    // The name is a remembered one, so its face is loaded again, and retyping the mask changes
    // nothing about that.
    Type(dialog, QStringLiteral("erin"), QStringLiteral("**********"));
    EXPECT_EQ(dialog.m_dwFaceID, 9u);
    dialog.AccountCombo()->setEditText(QStringLiteral("stranger"));
    // No stored account matches, so the face goes back to 0 and the password box is emptied.
    // Otherwise erin's password would stay in place for another name.
    dialog.OnEditchangeAccount();
    EXPECT_EQ(dialog.m_dwFaceID, 0u);
    EXPECT_TRUE(dialog.PasswordEdit()->text().isEmpty());
    // Counts as edited, so OK reads the box and does not fall back on the remembered password.
    EXPECT_EQ(dialog.m_bPasswordEdited, 1);
}

TEST_F(LoginDialogTest, AutomaticLoginRunsOnceAndNotAfterALogout) {
    LogIn("frank", "pw", true, 1);
    g_GlobalOption.m_bAutoLogin = 1;
    CDlgLoginRedo dialog(&m_View);
    dialog.Create();
    dialog.GetWindow()->show();
    // The login need not start within show() itself, so the test runs the event loop until the
    // hand-over arrives.
    ASSERT_TRUE(WaitFor([&] { return m_View.starts == 1; }));
    // Nothing was typed or clicked, so the password must have come from the registry.
    EXPECT_STREQ(dialog.m_szPassword, "pw");

    // Back after a logout or a failed step: no automatic login, the box goes off.
    g_bRelogin = 1;
    // The automatic login hid the window, so this is a real second showing that goes through the
    // same start-up decision.
    dialog.GetWindow()->show();
    // Gives an unwanted automatic login time to happen before the count is checked.
    ProcessEvents(50);
    EXPECT_EQ(m_View.starts, 1);
    // The showing uses up the flag, so it does not carry over to a later one.
    EXPECT_EQ(g_bRelogin, 0);
    EXPECT_FALSE(dialog.AutoLoginBox()->isChecked());
}

TEST_F(LoginDialogTest, ClearingAccounts) {
    {
        // The inner block ends this dialog before the two logins below store anything.
        TestLoginDialog empty(&m_View);
        empty.Create();
        empty.ClearButton()->click();
        // With an empty list the dialog explains itself and does not ask what to forget.
        EXPECT_EQ(empty.asked, 0);
        ASSERT_EQ(m_Messages.shown.size(), 1u);
        EXPECT_EQ(m_Messages.shown[0].text, "还没记录账号信息，不用清除！");
    }
    LogIn("gina", "pw-g", true, 1);
    LogIn("hank", "pw-h", true, 2);

    // Cancel still selects the first entry and loads its remembered password.
    TestLoginDialog dialog(&m_View);
    dialog.Create();
    dialog.answer = IDCANCEL;
    dialog.ClearButton()->click();
    // The last login was hank's, so the selection really moved here, and gina's password came
    // along with it.
    EXPECT_EQ(dialog.AccountCombo()->currentText(), QStringLiteral("gina"));
    EXPECT_STREQ(dialog.m_szPassword, "pw-g");

    // Forget the selected one.
    dialog.answer = IDOK;
    // Relies on the step before: the cancelled question left gina selected, so she is the one
    // forgotten.
    dialog.clearSelected = true;
    dialog.ClearButton()->click();
    // Both opens with this handle are expected to fail, so there is nothing to close.
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyEx(HKEY_CURRENT_USER, (kLogonKey + "\\gina").c_str(), &key), ERROR_SUCCESS);
    ASSERT_EQ(dialog.AccountCombo()->count(), 1);
    EXPECT_EQ(dialog.AccountCombo()->currentText(), QStringLiteral("hank"));

    // The last login was hank's: forgetting another account keeps it.
    std::string last;
    ASSERT_TRUE(RegReadString(HKEY_CURRENT_USER, kLogonKey, "LastUserID", &last));
    EXPECT_EQ(last, "hank");

    // Forget all: nothing is left for the next start.
    dialog.clearSelected = false;
    dialog.ClearButton()->click();
    EXPECT_EQ(dialog.AccountCombo()->count(), 0);
    EXPECT_TRUE(dialog.PasswordEdit()->text().isEmpty());
    // Forgetting all accounts removes the whole section, and with it LastUserID and the remaining
    // subkey.
    EXPECT_NE(RegOpenKeyEx(HKEY_CURRENT_USER, kLogonKey.c_str(), &key), ERROR_SUCCESS);
    CDlgLoginRedo next(&m_View);
    next.Create();
    EXPECT_EQ(next.AccountCombo()->count(), 0);
    EXPECT_TRUE(next.AccountCombo()->currentText().isEmpty());
}

TEST_F(LoginDialogTest, ForgettingTheLastAccountAlsoForgetsItsLastLoginAndPassword) {
    LogIn("gina", "pw-g", true, 1);
    // The later login, so LastUserID names Hank and the dialog below starts with him.
    LogIn("Hank", "pw-h", true, 2);
    {
        TestLoginDialog dialog(&m_View);
        dialog.Create();
        ASSERT_EQ(dialog.AccountCombo()->currentText(), QStringLiteral("Hank"));
        // Typed in another letter case, it is the same remembered account.
        dialog.AccountCombo()->setEditText(QStringLiteral("HANK"));
        dialog.ClearButton()->click();
        // Only gina is left, although the typed spelling differs from the stored one.
        EXPECT_EQ(dialog.AccountCombo()->count(), 1);
    }
    std::string value;
    // The section keeps the last login's name and password apart from the account's subkey, so
    // both have to go as well, or the next start would bring them back.
    EXPECT_FALSE(RegReadString(HKEY_CURRENT_USER, kLogonKey, "LastUserID", &value));
    EXPECT_FALSE(RegReadString(HKEY_CURRENT_USER, kLogonKey, "UserPassword", &value));
    // The other account's subkey must survive with its password.
    ASSERT_TRUE(RegReadString(HKEY_CURRENT_USER, kLogonKey + "\\gina", "UserPassword", &value));
    EXPECT_FALSE(value.empty());

    // The next start shows neither the forgotten account nor its password.
    CDlgLoginRedo next(&m_View);
    next.Create();
    EXPECT_TRUE(next.AccountCombo()->currentText().isEmpty());
    EXPECT_TRUE(next.PasswordEdit()->text().isEmpty());
    // The member is checked besides the box, since a password could be loaded without being shown.
    EXPECT_STREQ(next.m_szPassword, "");
    EXPECT_EQ(next.AccountCombo()->count(), 1);
}

TEST_F(LoginDialogTest, LogonWithoutTheSessionLibraryGives10055) {
    // The result below depends on this: without the session library's entry the request ends at
    // once with 10055.
    ASSERT_EQ(g_pLogonServiceRequest, nullptr);
    CDlgLoginRedo dialog(&m_View);
    // No window is created: the request works from the members alone, which is why the login
    // thread can call it without touching a control.
    std::strcpy(dialog.m_szAccount, "ivan");
    std::strcpy(dialog.m_szPassword, "pw");
    EXPECT_EQ(dialog.SendLogonRequest(), 10055);
}

// A plaza view that records what reaches it.
class RecordingPlazaView : public CPlazaViewItem {
public:
    std::vector<WPARAM> logonResults;

protected:
    // Keeps the logon result from the base class, whose own handling would otherwise run, and
    // passes other events on. The type is compared first, which makes the cast to
    // CHallMessageEvent valid.
    bool event(QEvent* e) override {
        if (e->type() == HallEventType(WM_LOGON_RESULT)) {
            logonResults.push_back(static_cast<CHallMessageEvent*>(e)->m_wParam);
            return true;
        }
        return CPlazaViewItem::event(e);
    }
};

TEST_F(LoginDialogTest, LoginThreadPostsTheResultToTheView) {
    RecordingPlazaView view;
    // The thread reaches the dialog through the view, so it has to be in place, with account and
    // password filled in, before the start.
    view.m_pDlgLogin = new CDlgLoginRedo(&view);
    std::strcpy(view.m_pDlgLogin->m_szAccount, "judy");
    std::strcpy(view.m_pDlgLogin->m_szPassword, "pw");
    view.m_pDlgLogin->StartLoginThread();
    // The result is posted as an event, so it arrives only while this thread runs its event loop.
    ASSERT_TRUE(WaitFor([&] { return !view.logonResults.empty(); }));
    EXPECT_EQ(view.logonResults[0], 10055u);
}

TEST_F(LoginDialogTest, ALoginAttemptEndsWithTheFirstStepsFailure) {
    CPlazaViewItem view;
    view.OnInitDialog();
    // The login dialog does not have to exist when OnInitDialog returns, so the pointer is tested
    // before the window is asked for.
    ASSERT_TRUE(WaitFor([&] { return view.GetLoginDialog() != nullptr && view.GetLoginDialog()->GetWindow()->isVisible(); }));
    CDlgLoginRedo* dialog = view.GetLoginDialog();
    Type(*dialog, QStringLiteral("kate"), QStringLiteral("pw"));
    dialog->LogonButton()->click();
    // The login window hides and the wait popup takes its place, owned by the view.
    EXPECT_FALSE(dialog->GetWindow()->isVisible());
    EXPECT_NE(g_GlobalAttemper.m_DlgStatus.GetWindow(), nullptr);
    EXPECT_EQ(g_GlobalAttemper.m_DlgStatus.GetOwner(), &view);

    // Waits for both effects of the failure, the message and the returning window, since they need
    // not come in the same pass of the event loop.
    ASSERT_TRUE(WaitFor([&] { return !m_Messages.shown.empty() && dialog->GetWindow()->isVisible(); }));
    EXPECT_EQ(m_Messages.shown[0].text, "获得大厅更新信息失败，请再次尝试登陆！");
    EXPECT_EQ(m_Messages.shown[0].style, 64);
    EXPECT_EQ(g_GlobalAttemper.m_DlgStatus.GetWindow(), nullptr);
    // The failed step leaves this flag set; with automatic login on, it keeps the returning dialog
    // from trying again by itself.
    EXPECT_EQ(g_bRelogin, 1);
    EXPECT_EQ(view.GetLoginDialog(), dialog);  // the same dialog comes back
    // The window was hidden and not rebuilt, so the typed name is still there.
    EXPECT_EQ(dialog->AccountCombo()->currentText(), QStringLiteral("kate"));
}

TEST_F(LoginDialogTest, CancelOfTheWaitPopupReturnsToTheLoginDialog) {
    CPlazaViewItem view;
    view.OnInitDialog();
    ASSERT_TRUE(WaitFor([&] { return view.GetLoginDialog() != nullptr; }));
    // Brings up the wait popup by hand, so the cancel can be tested without a logon running behind
    // it.
    g_GlobalAttemper.ShowStatus("正在验证登录信息...", &view);
    view.GetLoginDialog()->GetWindow()->hide();
    // The view owns the popup, so the cancel reaches it and it shows the login window that was
    // hidden above.
    g_GlobalAttemper.m_DlgStatus.OnCancel();
    ASSERT_TRUE(WaitFor([&] { return view.GetLoginDialog()->GetWindow()->isVisible(); }));
    EXPECT_EQ(g_GlobalAttemper.m_DlgStatus.GetWindow(), nullptr);
    EXPECT_FALSE(view.IsLoggedOn());
}

}  // namespace
