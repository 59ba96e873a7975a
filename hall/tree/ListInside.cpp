/*
 * Passes the built-in genre to the base, which links the node to its parent.
 */
#include "hall/tree/ListInside.h"

CListInside::CListInside(CListItem* pParentItem) : CListItem(ITEM_GENRE_INSIDE, pParentItem) {}
CListInside::~CListInside() = default;
