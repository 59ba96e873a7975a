#pragma once
// Records of the service tree's nodes. Texts are NUL-terminated GBK, cut to their arrays.

#include "platform/Types.h"

#include <string>

class CSkinTreeItem;
using HTREEITEM = CSkinTreeItem*;

constexpr int ITEM_GENRE_TYPE = 0;
constexpr int ITEM_GENRE_KIND = 1;
constexpr int ITEM_GENRE_SERVER = 4;
constexpr int ITEM_GENRE_INSIDE = 5;

// The type id under which the copies of recently used kinds hang.
constexpr WORD RECENT_TYPE_ID = 101;

struct tagListTypeInfo {
    WORD wSortID;
    WORD wTypeID;
    char szTypeName[60];
    char szBBSUrl[260];
    char szShopUrl[260];
};

struct tagListKindInfo {
    WORD wSortID;
    WORD wTypeID;
    WORD wKindID;
    char szKindName[60];
    char szBBSUrl[260];
    char szShopUrl[260];
};

// The service record's fixed part: trivially copyable, so a record is copied as one block (a
// member-by-member copy of the arrays went byte by byte).
struct tagListServerFixed {
    WORD wSortID = 0;
    WORD wKindID = 0;
    WORD wServerID = 0;
    char szServerName[60] = {};
    char szLocalPath[260] = {};  // key under HKEY_LOCAL_MACHINE; empty for a web service
    char szLocation[260] = {};   // the application's executable
    char szBBSUrl[260] = {};
    char szShopUrl[260] = {};
    char szBSAddress[260] = {};  // a web service's address
    char szUpdateUrl[260] = {};
    char szBSHelp[260] = {};
    char szSimpleDesc[260] = {};
    char szCopyRight[260] = {};
    char szVersion[30] = {};           // newest version offered
    char szInstalledVersion[30] = {};  // "version" of the application's key
    char szLowestVersion[32] = {};     // "0": no bound; empty until the versions arrive
};

struct tagListServerInfo : tagListServerFixed {
    std::string strUpdateInfo;
};

struct tagListInsideInfo {
    char szName[64];
};
