// The heartbeat's counting of answers, the forced logout and its messages, one thread per
// process. The platform's answers come from a scripted session engine.

#include "hall/tests/HallTestSupport.h"

#include "hall/login/DlgLoginRedo.h"
#include "hall/program/Globals.h"
#include "hall/plaza/HeartbeatThread.h"
#include "hall/plaza/PlazaViewItem.h"
#include "hall/frame/QiyanFrame.h"

#include <QDialog>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Answers the heartbeats from a script, then 0 for ever; counts logouts.
class ScriptedSession : public IPlazaFunctionGroup, public ILogonServiceRequest {
public:
    explicit ScriptedSession(std::vector<int> script) : m_Script(std::move(script)) {}
    bool IsValid() override { return true; }
    bool Release() override { return true; }
    void* QueryInterface(const GUID&, DWORD) override { return nullptr; }
    int SendHeartbeat() override {
        // Guards the script position, since more than one heartbeat thread can be started on the
        // same session.
        std::lock_guard<std::mutex> lock(m_Mutex);
        const int code = m_nSent < m_Script.size() ? m_Script[m_nSent] : 0;
        ++m_nSent;
        // Freezes at the first logout, so it gives the number of the heartbeat that ended the
        // session even if more were sent afterwards.
        if (logouts.load() == 0) ++sentBeforeLogout;
        return code;
    }
    int QueryLoginState(const char*) override { return 0; }
    int SelectServiceAddress(int index) override { return index; }
    int GetServiceAddressCount() override { return 0; }
    char** GetServiceAddress(int, char** out) override { return out; }
    int GetCurrentServiceIndex() override { return -1; }
    int Logon(const char*, const char*) override { return 0; }
    int Logout() override {
        ++logouts;
        return 0;
    }
    std::atomic<int> logouts{0};
    std::atomic<int> sentBeforeLogout{0};

private:
    std::mutex m_Mutex;
    std::vector<int> m_Script;
    std::size_t m_nSent = 0;
};

class HeartbeatTest : public testing::Test {
protected:
    void SetUp() override {
        m_SavedGroup = g_pPlazaFunctionGroup;
        m_SavedLogon = g_pLogonServiceRequest;
        g_hLogonEvent.Reset();
        g_bRelogin = 0;
        // Start values opposite to those a forced logout leaves (relogin 1, auto-login 0), so the
        // tests can see the change.
        g_GlobalOption.m_bAutoLogin = 1;
    }
    void TearDown() override {
        g_hLogonEvent.Reset();
        ProcessEvents();
        // The scripted session is a local of the test body and gone by now, so the globals must
        // stop pointing at it.
        g_pPlazaFunctionGroup = m_SavedGroup;
        g_pLogonServiceRequest = m_SavedLogon;
        g_bRelogin = 0;
        g_GlobalOption.m_bAutoLogin = 0;
        g_GlobalUnits.SetLoggedIn(false);
    }
    // A logged-in view whose heartbeat answers from the script.
    void LogIn(CPlazaViewItem& view, ScriptedSession& session, const bool* exitFlag = nullptr) {
        g_pPlazaFunctionGroup = &session;
        g_pLogonServiceRequest = &session;
        std::strcpy(g_GlobalUnits.m_UserData.szAccount, "judy");
        g_GlobalUnits.SetLoggedIn(true);
        view.m_bLoggedOn = 1;
        // Timing, flag and event are set before the thread starts: a thread that found the event
        // without the flag would take it for a logout.
        view.m_HeartbeatThread->SetTiming(1, 3);
        g_hLogonEvent.Set();
        ASSERT_TRUE(view.m_HeartbeatThread->StartHeartbeatThread(&view, exitFlag));
    }
    IPlazaFunctionGroup* m_SavedGroup = nullptr;
    ILogonServiceRequest* m_SavedLogon = nullptr;
    MessageRecorder m_Messages;
};

// One row per pattern of answers, with the heartbeat at which the session must end. 12206 ends it
// when counted five times: after two of them a 0 starts the count again, so four more are too few,
// while 12798 neither counts nor resets, so the fifth comes at heartbeat 6. Six times 12205 end
// nothing. 12204 and 12201 end the session at once and are the ones with a message.
TEST_F(HeartbeatTest, AnswersEndTheSessionAtTheRightHeartbeat) {
    struct Case {
        std::vector<int> script;
        int endsAt;  // heartbeats sent when the session ends; 0: it does not end
        const char* message;
    } cases[] = {
        {{12206, 12206, 0, 12206, 12206, 12206, 12206}, 0, nullptr},
        {{12206, 12206, 12206, 12206, 12206}, 5, nullptr},
        {{12206, 12206, 12206, 12206, 12798, 12206}, 6, nullptr},
        {{12205, 12205, 12205, 12205, 12205, 12205}, 0, nullptr},
        {{12204}, 1, "您的账户已在异地登录，如非本人操作请及时修改您的密码，或再次登录大厅！ "},
        {{0, 12201}, 2, "由于网络原因无法联系服务器，请重新登录！ "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.script));
        m_Messages.shown.clear();
        g_bRelogin = 0;
        g_GlobalOption.m_bAutoLogin = 1;
        // Declared outside the inner block, so it outlives the view whose thread calls it.
        ScriptedSession session(c.script);
        {
            CPlazaViewItem view;
            LogIn(view, session);
            if (c.endsAt == 0) {
                // Ten is more than the longest script of seven, so the zeros after it are covered
                // too.
                ASSERT_TRUE(WaitFor([&] { return view.m_HeartbeatThread->SentCount() >= 10; }));
                EXPECT_TRUE(view.IsLoggedOn());
                EXPECT_EQ(session.logouts.load(), 0);
                EXPECT_TRUE(m_Messages.shown.empty());
            } else {
                ASSERT_TRUE(WaitFor([&] { return !view.IsLoggedOn(); }));
                EXPECT_EQ(session.sentBeforeLogout.load(), c.endsAt);
                EXPECT_EQ(session.logouts.load(), 1);
                // A session ended by counting shows no message; one ended by a single answer shows
                // exactly one.
                ASSERT_EQ(m_Messages.shown.size(), c.message != nullptr ? 1u : 0u);
                if (c.message != nullptr) {
                    EXPECT_EQ(m_Messages.shown[0].text, c.message);
                    EXPECT_EQ(m_Messages.shown[0].caption, "栖岩大厅");
                    EXPECT_EQ(m_Messages.shown[0].option1, 0);
                }
                EXPECT_EQ(g_bRelogin, 1);
                EXPECT_EQ(g_GlobalOption.m_bAutoLogin, 0);
                EXPECT_FALSE(g_GlobalUnits.IsLoggedIn());
                EXPECT_STREQ(g_GlobalUnits.m_UserData.szAccount, "");
                ASSERT_TRUE(WaitFor([&] { return view.GetLoginDialog() != nullptr && view.GetLoginDialog()->HasWindow(); }));
                // Logged out, the thread waits for the next login and sends nothing.
                ASSERT_TRUE(WaitFor([&] { return !g_hLogonEvent.Wait(0); }));
                // Read only after the event is seen reset; read earlier, a heartbeat still under
                // way could raise it.
                const int sent = view.m_HeartbeatThread->SentCount();
                ProcessEvents(50);
                EXPECT_EQ(view.m_HeartbeatThread->SentCount(), sent);
            }
        }
        ProcessEvents();
    }
}

// The flag falls with no logout call. The thread must find that out by itself, reset the event and
// send nothing until flag and event are set again.
TEST_F(HeartbeatTest, ALogoutElsewhereStopsSendingAndTheNextLoginResumes) {
    ScriptedSession session({});
    CPlazaViewItem view;
    g_pPlazaFunctionGroup = &session;
    view.m_HeartbeatThread->SetTiming(5, 200);  // periods of at least a second
    view.m_bLoggedOn = 1;
    g_hLogonEvent.Set();
    ASSERT_TRUE(view.m_HeartbeatThread->StartHeartbeatThread(&view, nullptr));
    // Time for the thread to get into its first period; the flag then falls before heartbeat 1 is
    // due.
    ProcessEvents(50);
    view.m_bLoggedOn = 0;  // switched account within the period
    ASSERT_TRUE(WaitFor([&] { return !g_hLogonEvent.Wait(0); }));
    ProcessEvents(300);
    EXPECT_EQ(view.m_HeartbeatThread->SentCount(), 0);
    // Flag before event: woken with the flag still 0, the thread would reset the event again.
    view.m_bLoggedOn = 1;
    g_hLogonEvent.Set();
    ASSERT_TRUE(WaitFor([&] { return view.m_HeartbeatThread->SentCount() >= 1; }));
    view.m_bLoggedOn = 0;
}

TEST_F(HeartbeatTest, RepeatedLoginsLeaveOneThread) {
    ScriptedSession session({});
    CPlazaViewItem view;
    g_pPlazaFunctionGroup = &session;
    view.m_HeartbeatThread->SetTiming(1, 3);
    view.m_bLoggedOn = 1;
    g_hLogonEvent.Set();
    for (int login = 0; login < 3; ++login) ASSERT_TRUE(view.m_HeartbeatThread->StartHeartbeatThread(&view, nullptr));
    // Each start replaces the running thread: three starts end two threads, both with result 1,
    // and the third goes on sending. An end by the exit flag gives result 0 instead.
    ASSERT_TRUE(WaitFor([&] { return view.m_HeartbeatThread->EndedResults().size() == 2; }));
    EXPECT_EQ(view.m_HeartbeatThread->EndedResults(), (std::vector<DWORD>{1, 1}));
    ASSERT_TRUE(WaitFor([&] { return view.m_HeartbeatThread->SentCount() >= 3; }));

    // The frame's exit flag ends the one that runs.
    bool exitFlag = false;
    // Declared after exitFlag and so destroyed before it, since its thread is given the flag's
    // address.
    CHeartbeatThread other;
    view.m_HeartbeatThread->Shutdown();
    other.SetTiming(1, 3);
    ASSERT_TRUE(other.StartHeartbeatThread(&view, &exitFlag));
    ASSERT_TRUE(WaitFor([&] { return other.SentCount() >= 1; }));
    // Stored atomically because the thread reads this plain bool meanwhile.
    std::atomic_ref<bool>(exitFlag).store(true);
    ASSERT_TRUE(WaitFor([&] { return other.EndedResults().size() == 1; }));
    EXPECT_EQ(other.EndedResults()[0], 0u);
    view.m_bLoggedOn = 0;
}

// In the frame: the forced logout hides it and puts it back to its normal mode and size; the
// frame's exit flag ends the thread.
TEST_F(HeartbeatTest, ForcedLogoutResetsTheFrame) {
    ScriptedSession session({0, 12204});
    auto frame = std::make_unique<CQiyanFrame>();
    // Starts in another mode, so that the return to normal mode can be seen.
    frame->SetViewMode(VIEW_MODE_WEB);
    frame->show();
    CPlazaViewItem& view = frame->m_PlazaViewItem;
    LogIn(view, session, &frame->m_bExitHeartbeat);
    ASSERT_TRUE(WaitFor([&] { return !view.IsLoggedOn(); }));
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(frame->m_nViewMode, VIEW_MODE_NORMAL);
    EXPECT_EQ(frame->m_rcNormal, CQiyanFrame::CenteredNormalRect(frame->GetWorkArea()));
    EXPECT_TRUE(frame->m_bSkipNormalRect);
    EXPECT_TRUE(frame->m_bSkipCloseConfirm);
    ASSERT_EQ(m_Messages.shown.size(), 1u);
    EXPECT_EQ(m_Messages.shown[0].caption, "栖岩大厅");

    // The session is already over here, so the flag must also end a thread that waits for a login.
    frame->m_bExitHeartbeat = true;
    ASSERT_TRUE(WaitFor([&] { return view.m_HeartbeatThread->EndedResults().size() == 1; }));
    EXPECT_EQ(view.m_HeartbeatThread->EndedResults()[0], 0u);
    frame.reset();
    ProcessEvents();
}

}  // namespace
