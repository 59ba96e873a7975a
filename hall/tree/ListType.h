/*
 * Carries one type record; the kinds of that type become its children.
 */
#pragma once
// An application type node.

#include "hall/tree/ListItem.h"

class CListType : public CListItem {
public:
    explicit CListType(CListItem* pParentItem);
    ~CListType() override;

    tagListTypeInfo m_ListTypeInfo{};
};
