#pragma once
// A name held across processes of the same user by a locked file in the user's runtime folder.
// The first living holder owns it; later instances (in any process) see AlreadyExists().
// Released when the owning object is destroyed or its process dies.

#include "platform/Types.h"

#include <string>

class NamedMutex {
public:
    explicit NamedMutex(std::string name);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // True when another living instance held the name when this one was made.
    bool AlreadyExists() const { return m_alreadyExists; }
    // True when this instance holds the name.
    bool Owned() const { return m_fd >= 0 && !m_alreadyExists; }
    // ERROR_SUCCESS, ERROR_ALREADY_EXISTS, or why the lock file could not be used.
    DWORD Error() const { return m_error; }
    const std::string& Name() const { return m_name; }
    // Lock file path the name maps to (inside the runtime folder).
    static std::string LockPathFor(const std::string& name);

private:
    std::string m_name;
    int m_fd = -1;
    bool m_alreadyExists = false;
    DWORD m_error = 0;
};
