// Both ends refuse a peer of another user. The peers here are forked children that drop to
// the unprivileged uid 65534; some keep CAP_DAC_OVERRIDE so that they get past the private
// folder and only the credential check stands between them and the pipe.

#include "kits/pipekit/tests/PipekitFixture.h"

#include <csignal>
#include <grp.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;
constexpr int kCannotDrop = 77;

// In the child: become kNobody, keeping only CAP_DAC_OVERRIDE when asked.
bool DropToNobody(bool keepDacOverride)
{
    if (keepDacOverride && prctl(PR_SET_KEEPCAPS, 1L, 0L, 0L, 0L) != 0)
        return false;
    if (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
        setresuid(kNobody, kNobody, kNobody) != 0)
        return false;
    if (keepDacOverride) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2] = {};
        data[0].effective = data[0].permitted = 1u << CAP_DAC_OVERRIDE;
        if (syscall(SYS_capset, &header, data) != 0)
            return false;
    }
    return true;
}

int ConnectRaw(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    ConfigureRecordSocket(fd);
    timeval timeout{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Runs body in a child as kNobody; its exit code, or kCannotDrop.
int RunAsNobody(bool keepDacOverride, const std::function<int()>& body)
{
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(30);
        _exit(DropToNobody(keepDacOverride) ? body() : kCannotDrop);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace

TEST_F(PipeServerTest, ServerRefusesAnotherUser)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run a peer as another user";
    const std::string path = PipeSocketPath(VELK_PIPE_NAME);

    // Past the folder: the connection is taken and closed at once, the record never handled.
    const int past = RunAsNobody(true, [&] {
        const int fd = ConnectRaw(path);
        if (fd < 0)
            return 2;
        ComputeRequest request;
        send(fd, &request, sizeof(request), MSG_NOSIGNAL);
        char answer[16];
        return recv(fd, answer, sizeof(answer), 0) > 0 ? 1 : 0;
    });
    if (past == kCannotDrop)
        GTEST_SKIP() << "cannot change uid or capabilities here";
    EXPECT_EQ(past, 0) << "1: answered, 2: could not connect";

    // Without the capability the private folder already keeps it out, through the engine too.
    const int plain = RunAsNobody(false, [&] {
        INamedPipeClientEngine* client = PipekitModule::Get().NewClient();
        return client && client->Connect(VELK_PIPE_NAME) ? 1 : 0;
    });
    EXPECT_EQ(plain, 0);

    EXPECT_EQ(sink.calls.load(), 0);
    EXPECT_EQ(server->GetClientCount(), 0);
    // Our own user is still served.
    EngineHolder<INamedPipeClientEngine> client(ConnectedClient());
    EXPECT_TRUE(client->IsConnected());
}

TEST(PipePeer, ClientRefusesAServerOfAnotherUser)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run a peer as another user";
    const std::string path = PipeSocketPath(VELK_PIPE_NAME);
    ASSERT_TRUE(EnsurePipeFolder(path));
    unlink(path.c_str());

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        // A server of another user at the pipe's name, answering everything.
        alarm(30);
        close(ready[0]);
        if (!DropToNobody(true))
            _exit(kCannotDrop);
        const int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path.c_str());
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 || listen(fd, 8) != 0)
            _exit(3);
        const char ok = 1;
        if (write(ready[1], &ok, 1) != 1)
            _exit(4);
        for (;;) {
            const int peer = accept(fd, nullptr, nullptr);
            if (peer < 0)
                continue;
            ComputeResponse response;
            std::memset(static_cast<void*>(&response), 0, sizeof(response));
            char request[sizeof(ComputeRequest)];
            if (recv(peer, request, sizeof(request), 0) > 0)
                send(peer, &response, sizeof(response), MSG_NOSIGNAL);
            close(peer);
        }
    }
    close(ready[1]);
    char ok = 0;
    const bool started = read(ready[0], &ok, 1) == 1;
    close(ready[0]);
    if (started) {
        EngineHolder<INamedPipeClientEngine> client(PipekitModule::Get().NewClient());
        EXPECT_NE(client.engine, nullptr);
        if (client.engine) {
            EXPECT_FALSE(client->Connect(VELK_PIPE_NAME));
            EXPECT_FALSE(client->IsConnected());
        }
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    unlink(path.c_str());
    if (!started) {
        if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotDrop)
            GTEST_SKIP() << "cannot change uid or capabilities here";
        FAIL() << "the other user's server did not start";
    }
}
