#pragma once
// What the service tree model tells its view (the tree control). GUI thread only.

class CListItem;

struct IServerListSink {
    // Expands the node's item; false when the node has no item.
    virtual bool ExpandItem(CListItem* pListItem) = 0;
    // Shows a service node's text, image and installed state again.
    virtual void RefreshItem(CListItem* pListItem) = 0;
    // Creates the node's item as its parent's last child and stores it in m_hTreeItem.
    virtual void AddItem(CListItem* pListItem) = 0;

protected:
    ~IServerListSink() = default;
};
