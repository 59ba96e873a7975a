#pragma once
// A kind node: under its type, or a copy of a recently used kind.

#include "hall/tree/ListItem.h"

class CListKind : public CListItem {
public:
    explicit CListKind(CListItem* pParentItem);
    ~CListKind() override;

    tagListKindInfo m_ListKindInfo{};
};
