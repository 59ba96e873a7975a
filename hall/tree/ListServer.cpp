/*
 * Passes the service genre to the base and keeps the parent's typed pointer.
 */
#include "hall/tree/ListServer.h"

#include "hall/tree/ListKind.h"

CListServer::CListServer(CListKind* pListKind) : CListItem(ITEM_GENRE_SERVER, pListKind), m_pListKind(pListKind) {}
CListServer::~CListServer() = default;
