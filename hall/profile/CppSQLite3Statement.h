#pragma once
// One prepared statement. Values are always bound, never formatted into the SQL text.

#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

class CppSQLite3Statement {
public:
    CppSQLite3Statement() = default;
    CppSQLite3Statement(sqlite3* db, sqlite3_stmt* stmt) : m_pDB(db), m_pStmt(stmt) {}
    ~CppSQLite3Statement() { finalize(); }
    CppSQLite3Statement(CppSQLite3Statement&& other) noexcept;
    CppSQLite3Statement& operator=(CppSQLite3Statement&& other) noexcept;
    CppSQLite3Statement(const CppSQLite3Statement&) = delete;
    CppSQLite3Statement& operator=(const CppSQLite3Statement&) = delete;

    // Parameters count from 1, as SQLite's do.
    void bind(int nParam, int nValue);
    void bind(int nParam, std::int64_t nValue);
    void bind(int nParam, const std::string& value);
    void reset();

    // Advances to the next row: true while there is one. Throws CppSQLite3Exception on failure.
    bool step();
    int numFields() const;
    int getIntField(int nField, int nNullValue = 0) const;
    // UTF-8 bytes as stored; empty for NULL.
    std::string getStringField(int nField) const;
    bool fieldIsNull(int nField) const;

    void finalize();

private:
    void check(int rc) const;
    void checkField(int nField) const;

    sqlite3* m_pDB = nullptr;
    sqlite3_stmt* m_pStmt = nullptr;
    bool m_bHasRow = false;
};
