#pragma once
// One item of the skinned tree: what its row shows and where it hangs. A long service list has
// one of these per service, so it stays small: the text, two image indexes, the owner's data and
// the links to its parent and children.

#include <QString>

#include <memory>
#include <vector>

class CSkinTreeItem;
using HTREEITEM = CSkinTreeItem*;

class CSkinTreeItem {
public:
    CSkinTreeItem* m_pParent = nullptr;  // null for a top-level item
    std::vector<std::unique_ptr<CSkinTreeItem>> m_Children;
    QString m_strText;
    void* m_pData = nullptr;
    int m_nRow = 0;       // place among its parent's children
    int m_nImage = -1;    // index into the tree's image list
    int m_nBitmap = -1;   // index into the tree's own item bitmaps, drawn in place of the image
    bool m_bBold = false;
};
