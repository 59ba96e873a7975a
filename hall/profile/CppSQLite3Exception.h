#pragma once
// A failure of the SQLite wrapper: the SQLite result code and its message.

#include <stdexcept>
#include <string>

class CppSQLite3Exception : public std::runtime_error {
public:
    CppSQLite3Exception(int nErrCode, const std::string& message) : std::runtime_error(message), m_nErrCode(nErrCode) {}
    int errorCode() const { return m_nErrCode; }
    const char* errorMessage() const { return what(); }

private:
    int m_nErrCode;
};
