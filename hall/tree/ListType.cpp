/*
 * Passes the type genre to the base, which links the parent.
 */
#include "hall/tree/ListType.h"

CListType::CListType(CListItem* pParentItem) : CListItem(ITEM_GENRE_TYPE, pParentItem) {}
CListType::~CListType() = default;
