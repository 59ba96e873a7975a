#pragma once
// A connection to one SQLite database file. Failures throw CppSQLite3Exception.

#include "hall/profile/CppSQLite3Statement.h"

#include <string>

struct sqlite3;

class CppSQLite3DB {
public:
    CppSQLite3DB() = default;
    ~CppSQLite3DB() { close(); }
    CppSQLite3DB(const CppSQLite3DB&) = delete;
    CppSQLite3DB& operator=(const CppSQLite3DB&) = delete;

    // Opens (and, when missing, creates) the file at a UTF-8 path; an open connection is closed first.
    void open(const std::string& utf8Path);
    void close();
    bool isOpen() const { return m_pDB != nullptr; }

    void setBusyTimeout(int nMillisecs);
    // Runs SQL without results (schema, inserts without outside values).
    void execDML(const std::string& sql);
    CppSQLite3Statement compileStatement(const std::string& sql);

    // The message of the last failure on this connection.
    std::string errorMessage() const;

private:
    sqlite3* m_pDB = nullptr;
};
