#pragma once
// Loader of a component library: loads it by absolute path, finds its create function and keeps
// the interface that it returned.
//
// Libraries are never looked up through a search order: the folder is the program's own unless
// the owner names another one with SetModulePath (the bridge names its own module folder). A
// path that does not fit its buffer is refused, never cut.

#include "common/UnknownEx.h"
#include "platform/Errors.h"
#include "platform/Module.h"
#include "platform/Types.h"

#include <cstddef>
#include <cstring>
#include <string>

// Formats a loader error text into buf (size bytes, NUL included); a longer text is cut on a
// whole GBK character.
void FormatLoaderError(char* buf, std::size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The longest prefix of text of at most maxBytes bytes that ends on a whole GBK character.
std::size_t GbkPrefixLength(const char* text, std::size_t maxBytes);

template <class I>
class CTempldateHelper {
public:
    CTempldateHelper(const char* createName, const char* dllName, const GUID& iid, DWORD version)
        : m_pszCreateName(createName), m_pszDllName(dllName), m_pIID(&iid), m_dwVersion(version) {}
    CTempldateHelper(const CTempldateHelper&) = delete;
    CTempldateHelper& operator=(const CTempldateHelper&) = delete;

    virtual ~CTempldateHelper() {
        CloseInstance();
        m_szPathPrefix[0] = 0;
        m_dwPrefixError = ERROR_SUCCESS;
    }

    // Loads the library and creates the component; a bound loader is emptied first.
    bool CreateInstance();

    // Releases the object, then frees its library.
    void CloseInstance() {
        if (m_pInterface != nullptr) {
            I* object = m_pInterface;
            m_pInterface = nullptr;
            object->Release();
        }
        if (m_hModule != nullptr) {
            FreeModule(m_hModule);
            m_hModule = nullptr;
        }
    }

    // Folder the library is loaded from (absolute; a missing trailing '/' is added). Null keeps
    // the folder as it is; a relative or over-long folder is refused, and then every load fails
    // until a good one is set, rather than falling back to another folder.
    bool SetModulePath(const char* path) {
        if (path == nullptr) return false;
        std::size_t length = std::strlen(path);
        const bool slash = length > 0 && path[length - 1] == '/';
        DWORD refused = ERROR_SUCCESS;
        if (length == 0 || path[0] != '/')
            refused = ERROR_INVALID_NAME;
        else if (length + (slash ? 0 : 1) > sizeof(m_szPathPrefix) - 1)
            refused = ERROR_FILENAME_EXCED_RANGE;
        if (refused != ERROR_SUCCESS) {
            m_szPathPrefix[0] = 0;
            m_dwPrefixError = refused;
            return false;
        }
        std::memcpy(m_szPathPrefix, path, length);
        if (!slash) m_szPathPrefix[length++] = '/';
        m_szPathPrefix[length] = 0;
        m_dwPrefixError = ERROR_SUCCESS;
        return true;
    }

    I* operator->() const { return m_pInterface; }
    I* GetInterface() const { return m_pInterface; }

    const char* m_pszCreateName;
    const char* m_pszDllName;
    ModuleHandle m_hModule = nullptr;
    const GUID* m_pIID;
    DWORD m_dwVersion;
    I* m_pInterface = nullptr;
    char m_szErrorText[256] = {};
    char m_szPathPrefix[260] = {};

private:
    DWORD m_dwPrefixError = ERROR_SUCCESS;  // why the last SetModulePath was refused
};

template <class I>
bool CTempldateHelper<I>::CreateInstance() {
    CloseInstance();
    m_szErrorText[0] = 0;
    const char* dllName = m_pszDllName != nullptr ? m_pszDllName : "";
    const char* createName = m_pszCreateName != nullptr ? m_pszCreateName : "";
    try {
        // Form the absolute load path; refuse one that does not fit.
        std::string path;
        DWORD error = ERROR_SUCCESS;
        if (m_dwPrefixError != ERROR_SUCCESS) {
            error = m_dwPrefixError;
        } else if (m_szPathPrefix[0] != 0) {
            path = m_szPathPrefix;
        } else {
            path = GetProgramFolder();
            if (path.empty()) error = ERROR_PATH_NOT_FOUND;
        }
        if (error == ERROR_SUCCESS && (dllName[0] == 0 || std::strchr(dllName, '/') != nullptr)) error = ERROR_INVALID_NAME;
        if (error == ERROR_SUCCESS) {
            path += dllName;
            if (path.size() > sizeof(m_szPathPrefix) - 1) error = ERROR_FILENAME_EXCED_RANGE;
        }
        if (error == ERROR_SUCCESS) {
            m_hModule = LoadModule(path.c_str(), &error);
            if (m_hModule == nullptr && error == ERROR_SUCCESS) error = ERROR_MOD_NOT_FOUND;
        }
        if (m_hModule == nullptr) {
            FormatLoaderError(m_szErrorText, sizeof(m_szErrorText), "%s 加载失败，错误代码：%ld ！", dllName, static_cast<long>(error));
            return false;
        }

        error = ERROR_SUCCESS;
        void* symbol = createName[0] != 0 ? FindExport(m_hModule, createName, &error) : nullptr;
        if (symbol == nullptr) {
            if (error == ERROR_SUCCESS) error = ERROR_PROC_NOT_FOUND;
            FormatLoaderError(m_szErrorText, sizeof(m_szErrorText), "%s 组件创建函数 %s 不存在，错误代码：%ld ！", dllName, createName,
                              static_cast<long>(error));
            return false;
        }

        auto create = reinterpret_cast<ComponentCreateFunction>(symbol);
        m_pInterface = static_cast<I*>(create(m_pIID, m_dwVersion));
        if (m_pInterface == nullptr) {
            FormatLoaderError(m_szErrorText, sizeof(m_szErrorText), "%s 组件创建函数 %s 创建组件失败 ！", dllName, createName);
            return false;
        }
        return true;
    } catch (...) {
        m_pInterface = nullptr;
        FormatLoaderError(m_szErrorText, sizeof(m_szErrorText), "%s 组件创建函数 %s 发生了异常错误 ！", dllName, createName);
        return false;
    }
}
