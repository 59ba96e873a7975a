#pragma once
// One item of the skinned tree: what its row shows and where it hangs. A long service list has
// one of these per service, so it stays small: the text as bare UTF-16, two image indexes, the
// owner's data and the links to its parent and children. The tree's model keeps the items.

#include <QString>

#include <memory>
#include <vector>

class CSkinTreeItem;
using HTREEITEM = CSkinTreeItem*;

class CSkinTreeItem {
public:
    QStringView GetTextView() const { return QStringView(m_pText.get(), m_nTextLength); }
    QString GetText() const { return GetTextView().toString(); }
    void SetText(const QString& text) {
        if (GetTextView() == text) return;
        m_nTextLength = int(text.size());
        m_pText.reset(m_nTextLength > 0 ? new char16_t[size_t(m_nTextLength)] : nullptr);
        if (m_nTextLength > 0) std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), m_nTextLength, m_pText.get());
    }
    int GetChildCount() const { return m_pChildren ? int(m_pChildren->size()) : 0; }

    CSkinTreeItem* m_pParent = nullptr;  // null for a top-level item
    std::unique_ptr<std::vector<CSkinTreeItem*>> m_pChildren;  // only once it has children
    std::unique_ptr<char16_t[]> m_pText;
    void* m_pData = nullptr;
    int m_nTextLength = 0;
    int m_nRow = 0;       // place among its parent's children
    int m_nImage = -1;    // index into the tree's image list
    int m_nBitmap = -1;   // index into the tree's own item bitmaps, drawn in place of the image
    bool m_bBold = false;
};
