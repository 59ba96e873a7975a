/*
 * Wraps one SQLite handle, where null means closed. open stores the handle only after success, the
 * calls that need a connection throw SQLITE_MISUSE without one, and compileStatement hands its
 * prepared statement to a CppSQLite3Statement that finalizes it.
 */
#include "hall/profile/CppSQLite3DB.h"

#include "hall/profile/CppSQLite3Exception.h"

#include <sqlite3.h>

void CppSQLite3DB::open(const std::string& utf8Path) {
    close();
    sqlite3* db = nullptr;
    const int rc = sqlite3_open(utf8Path.c_str(), &db);
    if (rc != SQLITE_OK) {
        // SQLite usually gives a handle even when opening fails. It holds the message and still
        // has to be closed, so the text is copied out before the close.
        const std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        throw CppSQLite3Exception(rc, message);
    }
    m_pDB = db;
}

void CppSQLite3DB::close() {
    // The v2 close accepts a connection with unfinalized statements and frees it once the last of
    // them is finalized.
    if (m_pDB != nullptr) sqlite3_close_v2(m_pDB);
    m_pDB = nullptr;
}

void CppSQLite3DB::setBusyTimeout(int nMillisecs) {
    if (m_pDB == nullptr) throw CppSQLite3Exception(SQLITE_MISUSE, "database not open");
    sqlite3_busy_timeout(m_pDB, nMillisecs);
}

void CppSQLite3DB::execDML(const std::string& sql) {
    if (m_pDB == nullptr) throw CppSQLite3Exception(SQLITE_MISUSE, "database not open");
    char* error = nullptr;
    const int rc = sqlite3_exec(m_pDB, sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const std::string message = error != nullptr ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        throw CppSQLite3Exception(rc, message);
    }
}

CppSQLite3Statement CppSQLite3DB::compileStatement(const std::string& sql) {
    if (m_pDB == nullptr) throw CppSQLite3Exception(SQLITE_MISUSE, "database not open");
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(m_pDB, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        throw CppSQLite3Exception(rc, sqlite3_errmsg(m_pDB));
    }
    return CppSQLite3Statement(m_pDB, stmt);
}

std::string CppSQLite3DB::errorMessage() const {
    return m_pDB != nullptr ? sqlite3_errmsg(m_pDB) : "database not open";
}
