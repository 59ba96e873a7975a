#pragma once
// A built-in node; the first one is the tree's root.

#include "hall/tree/ListItem.h"

class CListInside : public CListItem {
public:
    explicit CListInside(CListItem* pParentItem);
    ~CListInside() override;

    tagListInsideInfo m_ListInsideInfo{};
};
