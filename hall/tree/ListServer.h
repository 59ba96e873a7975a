#pragma once
// A service node: an installed design application or a web service.

#include "hall/tree/ListItem.h"

class CListKind;

class CListServer : public CListItem {
public:
    explicit CListServer(CListKind* pListKind);
    ~CListServer() override;

    CListKind* m_pListKind;  // the kind it hangs under (the recent kind for a copy)
    tagListServerInfo m_ListServerInfo;
    BYTE m_bInstalled = 0;
};
