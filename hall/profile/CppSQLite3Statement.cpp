/*
 * Runs one prepared SQLite statement in the order bind, step, read fields, reset. m_bHasRow links
 * these steps: step sets it when a row arrives, the field getters refuse to read without it, and
 * reset or the end of the rows clears it. The object owns its statement but only borrows the
 * connection, and a move leaves the source empty.
 */
#include "hall/profile/CppSQLite3Statement.h"

#include "hall/profile/CppSQLite3Exception.h"

#include <sqlite3.h>

#include <utility>

CppSQLite3Statement::CppSQLite3Statement(CppSQLite3Statement&& other) noexcept
    : m_pDB(std::exchange(other.m_pDB, nullptr)),
      m_pStmt(std::exchange(other.m_pStmt, nullptr)),
      m_bHasRow(std::exchange(other.m_bHasRow, false)) {}

CppSQLite3Statement& CppSQLite3Statement::operator=(CppSQLite3Statement&& other) noexcept {
    if (this != &other) {
        // The statement held so far is released first; overwriting the pointer would leak it.
        finalize();
        m_pDB = std::exchange(other.m_pDB, nullptr);
        m_pStmt = std::exchange(other.m_pStmt, nullptr);
        m_bHasRow = std::exchange(other.m_bHasRow, false);
    }
    return *this;
}

void CppSQLite3Statement::check(int rc) const {
    if (rc != SQLITE_OK) throw CppSQLite3Exception(rc, m_pDB != nullptr ? sqlite3_errmsg(m_pDB) : sqlite3_errstr(rc));
}

void CppSQLite3Statement::bind(int nParam, int nValue) {
    if (m_pStmt == nullptr) throw CppSQLite3Exception(SQLITE_MISUSE, "statement not prepared");
    check(sqlite3_bind_int(m_pStmt, nParam, nValue));
}

void CppSQLite3Statement::bind(int nParam, std::int64_t nValue) {
    if (m_pStmt == nullptr) throw CppSQLite3Exception(SQLITE_MISUSE, "statement not prepared");
    check(sqlite3_bind_int64(m_pStmt, nParam, nValue));
}

void CppSQLite3Statement::bind(int nParam, const std::string& value) {
    if (m_pStmt == nullptr) throw CppSQLite3Exception(SQLITE_MISUSE, "statement not prepared");
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string may change or die
    // before step runs.
    check(sqlite3_bind_text(m_pStmt, nParam, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT));
}

void CppSQLite3Statement::reset() {
    if (m_pStmt == nullptr) return;
    // Bound values survive a reset, but SQLite refuses new ones on a stepped statement until it
    // has been reset.
    sqlite3_reset(m_pStmt);
    m_bHasRow = false;
}

bool CppSQLite3Statement::step() {
    if (m_pStmt == nullptr) throw CppSQLite3Exception(SQLITE_MISUSE, "statement not prepared");
    const int rc = sqlite3_step(m_pStmt);
    if (rc == SQLITE_ROW) return m_bHasRow = true;
    m_bHasRow = false;
    if (rc == SQLITE_DONE) return false;
    // The message is copied before the reset, which may change the connection's error state.
    const std::string message = m_pDB != nullptr ? sqlite3_errmsg(m_pDB) : sqlite3_errstr(rc);
    sqlite3_reset(m_pStmt);
    throw CppSQLite3Exception(rc, message);
}

int CppSQLite3Statement::numFields() const { return m_pStmt != nullptr ? sqlite3_column_count(m_pStmt) : 0; }

// Fields count from 0, unlike parameters: with 2 columns only the indexes 0 and 1 pass.
void CppSQLite3Statement::checkField(int nField) const {
    if (!m_bHasRow) throw CppSQLite3Exception(SQLITE_MISUSE, "no current row");
    if (nField < 0 || nField >= numFields()) throw CppSQLite3Exception(SQLITE_RANGE, "invalid field index");
}

bool CppSQLite3Statement::fieldIsNull(int nField) const {
    checkField(nField);
    return sqlite3_column_type(m_pStmt, nField) == SQLITE_NULL;
}

int CppSQLite3Statement::getIntField(int nField, int nNullValue) const {
    if (fieldIsNull(nField)) return nNullValue;
    return sqlite3_column_int(m_pStmt, nField);
}

std::string CppSQLite3Statement::getStringField(int nField) const {
    if (fieldIsNull(nField)) return {};
    // The text is fetched before its length: sqlite3_column_text may convert the value, and the
    // byte count must describe the converted form.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_pStmt, nField));
    const int length = sqlite3_column_bytes(m_pStmt, nField);
    return text != nullptr ? std::string(text, static_cast<std::size_t>(length)) : std::string();
}

void CppSQLite3Statement::finalize() {
    if (m_pStmt != nullptr) sqlite3_finalize(m_pStmt);
    m_pStmt = nullptr;
    m_pDB = nullptr;
    m_bHasRow = false;
}
