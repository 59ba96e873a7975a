/*
 * Passes the kind genre to the base, which links it to the parent.
 */
#include "hall/tree/ListKind.h"

CListKind::CListKind(CListItem* pParentItem) : CListItem(ITEM_GENRE_KIND, pParentItem) {}
CListKind::~CListKind() = default;
