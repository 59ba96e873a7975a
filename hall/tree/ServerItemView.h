#pragma once
// The service tree on the left of the plaza view: shows the nodes the model creates (it is the
// model's IServerListSink), turns clicks into ITreeCtrlSink calls and keeps one icon per
// installed application.

#include "hall/tree/ArrayTemplate.h"
#include "hall/tree/IServerListSink.h"
#include "hall/tree/ITreeCtrlSink.h"
#include "kits/skinkit/SkinScrollBar.h"
#include "kits/skinkit/SkinTreeCtrl.h"

class CListServer;

struct tagGameResourceInfo {
    WORD wServerID;
    int nImageIndex;
};

class CServerItemView : public CSkinTreeCtrl, public IServerListSink {
    Q_OBJECT
public:
    // Indexes of the tree's own images.
    static constexpr int IMAGE_PROGRAM = 0;
    static constexpr int IMAGE_INSTALL = 1;
    static constexpr int IMAGE_WEB = 2;

    explicit CServerItemView(QWidget* parent = nullptr);
    ~CServerItemView() override;

    bool InitServerItemView(ITreeCtrlSink* pITreeCtrlSink);

    bool ExpandItem(CListItem* pListItem) override;
    void RefreshItem(CListItem* pListItem) override;
    void AddItem(CListItem* pListItem) override;

    int GetItemImageIndex(CListServer* pListServer);
    // The application's icon is a PNG beside its executable: "<exe>.png", else the executable's
    // name with its extension replaced by ".png". Image 1 (nothing cached) when there is none.
    int GetIconIndex(const char* pszExePath, WORD wServerID);

    // The node an item shows (its item data), or null.
    static CListItem* GetItemNode(HTREEITEM hTreeItem);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void ShowItem(HTREEITEM hTreeItem, const QString& text, int nImage);
    HTREEITEM HitItem(const QPoint& pos, bool bToggle);
    void OnCurrentItemChanged(HTREEITEM current);
    void OnItemExpandChanged(HTREEITEM item);

    bool m_bImageList = false;
    bool m_bInDoubleClick = false;
    CArrayTemplate<tagGameResourceInfo> m_GameResourceArray;
    CSkinScrollBar m_SkinScrollBar;
    ITreeCtrlSink* m_pITreeCtrlSink = nullptr;
};
