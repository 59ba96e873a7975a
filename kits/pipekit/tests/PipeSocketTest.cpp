#include "kits/pipekit/PipeSocket.h"

#include "common/ComputeRecords.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// A record is one message only if the socket's buffer holds it: with a small buffer the kernel
// refuses the whole message, after ConfigureRecordSocket the same send goes through.
TEST(PipeSocket, BuffersHoldAWholeRecord)
{
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);
    const int small = 4096;
    ASSERT_EQ(setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof(small)), 0);
    std::vector<char> record(sizeof(ComputeResponse), '\x42');
    EXPECT_EQ(send(fds[0], record.data(), record.size(), MSG_DONTWAIT | MSG_NOSIGNAL), -1);
    EXPECT_EQ(errno, EMSGSIZE);

    ASSERT_TRUE(ConfigureRecordSocket(fds[0]));
    ASSERT_TRUE(ConfigureRecordSocket(fds[1]));
    ASSERT_EQ(send(fds[0], record.data(), record.size(), MSG_DONTWAIT | MSG_NOSIGNAL),
              static_cast<ssize_t>(record.size()));
    std::vector<char> got(COMPUTE_READ_BUFFER);
    EXPECT_EQ(recv(fds[1], got.data(), got.size(), 0), static_cast<ssize_t>(record.size()));
    close(fds[0]);
    close(fds[1]);
}

TEST(PipeSocket, FolderIsPrivate)
{
    const std::string path = PipeSocketPath("\\\\.\\Pipe\\OstraPipe");
    ASSERT_EQ(path, GetUserRuntimeFolder() + "/pipe/OstraPipe");
    const std::string folder = path.substr(0, path.find_last_of('/'));
    ASSERT_TRUE(EnsurePipeFolder(path));
    struct stat st{};
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Opened up by mistake: closed again.
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    ASSERT_TRUE(EnsurePipeFolder(path));
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A link in its place is not followed.
    const std::string other = GetUserRuntimeFolder() + "/elsewhere";
    const std::string linked = GetUserRuntimeFolder() + "/linked/OstraPipe";
    ASSERT_EQ(mkdir(other.c_str(), 0700), 0);
    ASSERT_EQ(symlink(other.c_str(), (GetUserRuntimeFolder() + "/linked").c_str()), 0);
    EXPECT_FALSE(EnsurePipeFolder(linked));
    unlink((GetUserRuntimeFolder() + "/linked").c_str());
    rmdir(other.c_str());
}
