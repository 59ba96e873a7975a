#pragma once
// Mouse and selection notifications of the service tree, to its owner (the plaza view). The node
// is null when the pointer was not over an item; results are ignored.

#include "hall/tree/ListRecords.h"

class CListItem;
class CSkinTreeCtrl;

struct ITreeCtrlSink {
    virtual bool OnItemLeftClick(CListItem* pListItem, HTREEITEM hTreeItem, CSkinTreeCtrl* pTreeCtrl) = 0;
    virtual bool OnItemRightClick(CListItem* pListItem, HTREEITEM hTreeItem, CSkinTreeCtrl* pTreeCtrl) = 0;
    virtual bool OnItemLeftDoubleClick(CListItem* pListItem, HTREEITEM hTreeItem, CSkinTreeCtrl* pTreeCtrl) = 0;
    virtual bool OnItemRightDoubleClick(CListItem* pListItem, HTREEITEM hTreeItem, CSkinTreeCtrl* pTreeCtrl) = 0;
    virtual bool OnItemSelChanged(CListItem* pListItem, HTREEITEM hTreeItem, CSkinTreeCtrl* pTreeCtrl) = 0;
    virtual bool OnItemExpanded(CListItem* pListItem, HTREEITEM hTreeItem, CSkinTreeCtrl* pTreeCtrl) = 0;

protected:
    ~ITreeCtrlSink() = default;
};
