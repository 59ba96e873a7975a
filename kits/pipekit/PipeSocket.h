#pragma once
// Where a pipe lives and how its sockets are set up. A pipe "\\.\Pipe\<name>" is the
// SOCK_SEQPACKET socket <runtime folder>/pipe/<name>, the folder private to the user.

#include <string>

// Room for the largest message one side sends (a response record) with the kernel's overhead.
inline constexpr int kPipeSocketBuffer = 256 * 1024;

// The socket path for a Windows pipe name; empty when the name is not "\\.\Pipe\<name>" with a
// plain name (letters, digits, '.', '_', '-'; not starting with '.'), or when the user has no
// private runtime folder.
std::string PipeSocketPath(const char* pipeName);
// Makes the folder of the socket path private to the user (0700, ours, not a link); false when
// it is someone else's or not a folder.
bool EnsurePipeFolder(const std::string& socketPath);
// Buffers large enough that a whole record is one message; false when the kernel gave less.
bool ConfigureRecordSocket(int fd);
// True when the connected peer runs as our effective user.
bool PeerIsSameUser(int fd);
