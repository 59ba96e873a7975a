// Options in the registry, the platform-event broadcaster, the hall's error texts.

#include "hall/tests/HallTestSupport.h"

#include "hall/program/ErrorText.h"
#include "hall/program/GlobalOption.h"
#include "hall/program/Globals.h"
#include "hall/program/HallProfile.h"
#include "hall/program/PlatformEvent.h"
#include "hall/program/QiyanPlazaApp.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The tests read and write this key directly, so they check the stored layout and not just that
// saving and loading agree.
const std::string kOptionKey = "Software\\Morlan\\VelkClient\\GlobalOption";

// Each test starts from an empty profile and leaves none behind; a value left by another test
// would pass for a stored option.
class GlobalOptionTest : public testing::Test {
protected:
    void SetUp() override { ClearHallProfile(); }
    void TearDown() override { ClearHallProfile(); }
};

TEST_F(GlobalOptionTest, MissingValuesKeepTheCurrentOnes) {
    CGlobalOption option;
    option.LoadOptions();
    EXPECT_EQ(option.m_nAcountsRule, 2);
    EXPECT_EQ(option.m_bAutoLogin, 0);
    // Values unlike the defaults show that a load without stored values leaves the members alone
    // instead of resetting them.
    option.m_nAcountsRule = 3;
    option.m_bAutoLogin = 1;
    option.LoadOptions();
    EXPECT_EQ(option.m_nAcountsRule, 3);
    EXPECT_EQ(option.m_bAutoLogin, 1);
    // Ctrl+F12: the modifier flags are in the high byte (2 is control), the virtual key 0x7B in
    // the low one.
    EXPECT_EQ(option.m_wHotKey, 0x027B);
}

TEST_F(GlobalOptionTest, SavedOptionsAreNumbersInTheHallsProfile) {
    CGlobalOption option;
    option.m_nAcountsRule = 3;
    option.m_bAutoLogin = 1;
    option.SaveOptions();
    DWORD value = 0;
    ASSERT_TRUE(RegReadDword(HKEY_CURRENT_USER, kOptionKey, "AcountsRule", &value));
    EXPECT_EQ(value, 3u);
    ASSERT_TRUE(RegReadDword(HKEY_CURRENT_USER, kOptionKey, "AutoLogin", &value));
    EXPECT_EQ(value, 1u);

    // Any non-zero AutoLogin reads as 1.
    ASSERT_TRUE(RegWriteDword(HKEY_CURRENT_USER, kOptionKey, "AutoLogin", 7));
    // A new object still holds the defaults, so the 3 and the 1 below can only come from the
    // registry.
    CGlobalOption fresh;
    fresh.LoadOptions();
    EXPECT_EQ(fresh.m_nAcountsRule, 3);
    EXPECT_EQ(fresh.m_bAutoLogin, 1);
}

TEST(PlatformEventTest, TheApplicationsBroadcasterIsTheGlobalOne) {
    EXPECT_EQ(g_pPlatformEvent, &theApp.m_PlatformEvent);
    // Making another broadcaster must not redirect the global pointer.
    auto later = std::make_unique<CPlatformEvent>();
    EXPECT_EQ(g_pPlatformEvent, &theApp.m_PlatformEvent);
}

TEST(PlatformEventTest, PostsInOrderToLiveWindowsOnly) {
    CPlatformEvent events;
    MessageSink first;
    MessageSink third;
    // On the heap, so that it can be destroyed while still registered; the post must then skip it
    // and go on to the third.
    auto second = std::make_unique<MessageSink>();
    EXPECT_FALSE(events.AddEventWindow(nullptr));
    EXPECT_TRUE(events.AddEventWindow(&first));
    EXPECT_TRUE(events.AddEventWindow(second.get()));
    EXPECT_TRUE(events.AddEventWindow(&third));
    EXPECT_FALSE(events.AddEventWindow(&first));
    second.reset();

    // Packs 5 into the high word and 3 into the low one, 327683 in all; the value must arrive
    // whole.
    const LPARAM data = (static_cast<LPARAM>(5) << 16) | 3;
    events.PostEvent(PLATFORM_EVENT_APP_INSTALLED, data);
    ProcessEvents();
    for (MessageSink* sink : {&first, &third}) {
        ASSERT_EQ(sink->received.size(), 1u);  // registered once, told once
        EXPECT_EQ(sink->received[0].type, HallEventType(WM_PLATFORM_EVENT));
        EXPECT_EQ(sink->received[0].wParam, PLATFORM_EVENT_APP_INSTALLED);
        EXPECT_EQ(sink->received[0].lParam, data);
    }
}

TEST(ErrorTextTest, RowsOfTheHallsColumnElseTheDefaultWithTheCode) {
    EXPECT_EQ(GetErrorText(12107), "帐号错误，请检查您的帐号密码是否正确，帐号输入时请注意大小写！");
    const std::string prefix = "大厅内部错误，请到澄峰平台下载大厅最新版本！错误码：";
    struct Case {
        int code;
        const char* digits;
    } cases[] = {{12204, "12204"}, {10055, "10055"}, {0, "0"}, {-1, "-1"}};
    // Codes without a row get the prefix and the code in decimal, zero and the minus sign of -1
    // included.
    for (const Case& c : cases) EXPECT_EQ(GetErrorText(c.code), prefix + c.digits) << c.code;
}

}  // namespace
