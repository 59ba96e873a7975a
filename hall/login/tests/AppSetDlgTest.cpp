// The proxy settings dialog over a real AppConfig.ini.

#include "hall/tests/HallTestSupport.h"

#include "common/AppConfig.h"
#include "hall/login/AppSetDlg.h"

#include <QCheckBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// IsUseProxy is 2 rather than 1 and the file ends in a comment line, so a save that normalises
// values or drops lines it does not know fails the byte comparisons.
const std::string kStored =
    "[PLAZA]\r\nHOME=http://127.0.0.1/\r\n"
    "[PROXY]\r\nIsUseProxy=2\r\nHOST=Proxy.Local\r\nPORT=8080\r\nIsCheckUser=1\r\nUID=neo\r\nPSW=\r\n"
    "; kept as it is\r\n";

class AppSetDlgTest : public testing::Test {
protected:
    void SetUp() override {
        m_Path = MakeTempFolder("proxy") + "/AppConfig.ini";
        WriteFileBytes(m_Path, kStored);
    }
    // The dialog as the user sees it: shown, so it has loaded the file.
    std::unique_ptr<CAppSetDlg> Open() {
        auto dialog = std::make_unique<CAppSetDlg>(m_Path, nullptr);
        dialog->show();
        return dialog;
    }
    std::string m_Path;
    // Collects the message boxes the dialog raises; the tests count them and read their text and
    // caption.
    MessageRecorder m_Messages;
};

TEST_F(AppSetDlgTest, ConfirmingWithoutChangesLeavesTheFileByteForByte) {
    auto dialog = Open();
    EXPECT_TRUE(dialog->UseProxyBox()->isChecked());  // a stored 2 counts as on
    EXPECT_EQ(dialog->HostEdit()->text(), QStringLiteral("Proxy.Local"));
    EXPECT_EQ(dialog->PortEdit()->text(), QStringLiteral("8080"));
    EXPECT_TRUE(dialog->UserEdit()->isEnabled());
    dialog->OnOK();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(ReadFileBytes(m_Path), kStored);
}

TEST_F(AppSetDlgTest, SwitchingTheProxyOffWritesOnlyThatSwitch) {
    auto dialog = Open();
    // The stored 2 shows as checked, so one click means off, and the fields must be disabled at
    // once, before OK.
    dialog->UseProxyBox()->click();
    for (QWidget* field : std::initializer_list<QWidget*>{dialog->HostEdit(), dialog->PortEdit(), dialog->CheckUserBox(),
                                                         dialog->UserEdit(), dialog->PasswordEdit()})
        EXPECT_FALSE(field->isEnabled());
    dialog->OnOK();
    std::string expected = kStored;
    // "IsUseProxy=2" is 12 characters long and so is its replacement, so the other bytes keep
    // their places.
    expected.replace(expected.find("IsUseProxy=2"), 12, "IsUseProxy=0");
    EXPECT_EQ(ReadFileBytes(m_Path), expected);
}

TEST_F(AppSetDlgTest, FieldsFollowTheTwoSwitches) {
    WriteFileBytes(m_Path, "[PROXY]\r\nIsUseProxy=1\r\nHOST=h\r\nIsCheckUser=0\r\n");
    auto dialog = Open();
    EXPECT_TRUE(dialog->HostEdit()->isEnabled());
    EXPECT_FALSE(dialog->UserEdit()->isEnabled());
    EXPECT_FALSE(dialog->PasswordEdit()->isEnabled());
    // The proxy is already on; this adds the second condition for the user fields.
    dialog->CheckUserBox()->click();
    EXPECT_TRUE(dialog->UserEdit()->isEnabled());
    EXPECT_TRUE(dialog->PasswordEdit()->isEnabled());

    // Proxy on with authentication off keeps the user fields disabled.
    WriteFileBytes(m_Path, "[PROXY]\r\nIsUseProxy=0\r\n");
    auto off = Open();
    EXPECT_FALSE(off->HostEdit()->isEnabled());
    // IsCheckUser is absent here and reads as off, so the click enables the host and the check box
    // but not the user name.
    off->UseProxyBox()->click();
    EXPECT_TRUE(off->HostEdit()->isEnabled());
    EXPECT_TRUE(off->CheckUserBox()->isEnabled());
    EXPECT_FALSE(off->UserEdit()->isEnabled());
}

TEST_F(AppSetDlgTest, APortThatIsNotAWholeNumberKeepsTheDialogOpen) {
    auto dialog = Open();
    // One has a trailing letter, one no digits, one a sign, and 99999999999 lies beyond the 32-bit
    // limit of 4294967295.
    for (const char16_t* port : {u"12a", u"", u"-1", u"99999999999"}) {
        // Cleared per port, so the count of one belongs to this attempt.
        m_Messages.shown.clear();
        dialog->PortEdit()->setText(QString::fromUtf16(port));
        dialog->OnOK();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(m_Messages.shown.size(), 1u);
    }
    EXPECT_EQ(ReadFileBytes(m_Path), kStored);
    // Blanks around the number are accepted: the dialog closes and the file reads back 3128.
    dialog->PortEdit()->setText(QStringLiteral(" 3128 "));
    dialog->OnOK();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(ReadIniInt(m_Path, SECTION_PROXY, KEY_PROXY_PORT), 3128);
}

TEST_F(AppSetDlgTest, HostCaseAndPasswordAreWrittenThePasswordNeverInClear) {
    auto dialog = Open();
    // Differs from the stored Proxy.Local in letter case alone, so a comparison that ignores case
    // would miss the change.
    dialog->HostEdit()->setText(QStringLiteral("proxy.local"));
    dialog->PasswordEdit()->setText(QStringLiteral("s3cret"));
    dialog->OnOK();
    EXPECT_EQ(ReadIniString(m_Path, SECTION_PROXY, KEY_PROXY_HOST), "proxy.local");
    const std::string stored = ReadIniString(m_Path, SECTION_PROXY, KEY_PROXY_PASSWORD);
    EXPECT_FALSE(stored.empty());
    EXPECT_EQ(stored.find("s3cret"), std::string::npos);
    // Writing the switch from its check box would turn the 2 into a 1.
    EXPECT_EQ(ReadIniString(m_Path, SECTION_PROXY, KEY_PROXY_USE), "2");  // untouched switch

    // A second dialog on the same file shows that the stored form can be turned back into the
    // typed password.
    auto again = Open();
    EXPECT_EQ(again->PasswordEdit()->text(), QStringLiteral("s3cret"));
}

TEST_F(AppSetDlgTest, MissingFileShowsEmptyFieldsAndCancelWritesNothing) {
    // Only the folder is made; the file itself must still be absent at the end.
    const std::string missing = MakeTempFolder("proxy_missing") + "/AppConfig.ini";
    CAppSetDlg dialog(missing, nullptr);
    dialog.show();
    EXPECT_FALSE(dialog.UseProxyBox()->isChecked());
    EXPECT_TRUE(dialog.HostEdit()->text().isEmpty());
    // An absent port shows as 0, not as an empty box.
    EXPECT_EQ(dialog.PortEdit()->text(), QStringLiteral("0"));
    dialog.reject();
    dialog.OnOK();  // and OK without a change writes nothing either
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(AppSetDlgTest, AProxySwitchedOnNeedsAHostAndAPort) {
    WriteFileBytes(m_Path, "[PROXY]\r\nIsUseProxy=0\r\n");
    const std::string before = ReadFileBytes(m_Path);
    // A host of blanks counts as empty, and 0 and 65536 lie just outside the valid ports 1 to
    // 65535. The accepted case has to stay last: it rewrites the file that the refused ones
    // compare with `before`.
    struct Case {
        const char16_t* host;
        const char16_t* port;
        bool accepted;
    } cases[] = {
        {u"", u"8080", false},
        {u"   ", u"8080", false},
        {u"proxy.local", u"0", false},
        {u"proxy.local", u"65536", false},
        {u"proxy.local", u"3128", true},
    };
    for (const Case& c : cases) {
        auto dialog = Open();
        m_Messages.shown.clear();
        // Every refused case leaves the file with the proxy off, so in each round this click
        // switches it on.
        dialog->UseProxyBox()->click();
        dialog->HostEdit()->setText(QString::fromUtf16(c.host));
        dialog->PortEdit()->setText(QString::fromUtf16(c.port));
        dialog->OnOK();
        EXPECT_EQ(dialog->isVisible(), !c.accepted);
        EXPECT_EQ(m_Messages.shown.size(), c.accepted ? 0u : 1u);
        if (!c.accepted) {
            EXPECT_EQ(ReadFileBytes(m_Path), before);
            EXPECT_EQ(m_Messages.shown[0].caption, "提示信息");
        }
    }
    EXPECT_EQ(ReadIniInt(m_Path, SECTION_PROXY, KEY_PROXY_USE), 1);
    EXPECT_EQ(ReadIniString(m_Path, SECTION_PROXY, KEY_PROXY_HOST), "proxy.local");

    // Switched off, an empty host and port 0 are fine ("不使用代理服务器请填写0").
    WriteFileBytes(m_Path, "[PROXY]\r\nIsUseProxy=1\r\nHOST=h\r\nPORT=1\r\n");
    auto off = Open();
    m_Messages.shown.clear();
    // The file says on, so this click switches the proxy off, and host and port are no longer
    // required.
    off->UseProxyBox()->click();
    off->HostEdit()->setText(QString());
    off->PortEdit()->setText(QStringLiteral("0"));
    off->OnOK();
    EXPECT_FALSE(off->isVisible());
    EXPECT_TRUE(m_Messages.shown.empty());
}

TEST_F(AppSetDlgTest, AFailedWriteIsReportedAndTheDialogStaysOpen) {
    // A folder where the file should be: it can be neither read nor replaced.
    const std::string blocked = MakeTempFolder("proxy_blocked") + "/AppConfig.ini";
    std::filesystem::create_directories(blocked);
    CAppSetDlg dialog(blocked, nullptr);
    dialog.show();
    dialog.UseProxyBox()->click();
    dialog.HostEdit()->setText(QStringLiteral("proxy.local"));
    dialog.PortEdit()->setText(QStringLiteral("3128"));
    // Host and port are valid, so the one message expected comes from the write and not from the
    // checks.
    dialog.OnOK();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(m_Messages.shown.size(), 1u);
    EXPECT_NE(m_Messages.shown[0].text.find("保存失败"), std::string::npos);
    EXPECT_EQ(dialog.HostEdit()->text(), QStringLiteral("proxy.local"));  // nothing typed is lost
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
}

}  // namespace
