/*
 * Ties model nodes to tree items in both directions: AddItem stores the node as the item's data
 * and the item's handle in the node. Mouse, selection and expansion events find the item, look up
 * its node and pass both to the ITreeCtrlSink. InitServerItemView sets the colours and the three
 * fixed images, so it belongs before the first AddItem. Application icons are appended behind
 * those images as services are shown, and their indexes are cached by service id.
 */
#include "hall/tree/ServerItemView.h"

#include "hall/tree/ListKind.h"
#include "hall/tree/ListServer.h"
#include "hall/tree/ListType.h"
#include "kits/corekit/GbkText.h"
#include "kits/corekit/WinFileInfo.h"
#include "kits/skinkit/SkinImage.h"
#include "kits/sharekit/ResData.h"
#include "kits/skinkit/SkinWndObject.h"

#include <QFileInfo>
#include <QMouseEvent>

namespace {

// Side in pixels of one tile in the image strip, and the size application icons are scaled to fit.
constexpr int kImageSize = 18;

QImage ResourceBitmap(int id) { return QImage(QStringLiteral(":/res/bitmap/%1.bmp").arg(id)); }

// A pack image decoded, or a null image without the pack or the name.
QImage SkinBitmap(const char* name) {
    unsigned long size = 0;
    unsigned char* bytes = CSkinWndObject::ReadSkinData(name, size);
    QImage image;
    if (bytes != nullptr) image.loadFromData(bytes, static_cast<int>(size));
    return image;
}

}  // namespace

CServerItemView::CServerItemView(QWidget* parent) : CSkinTreeCtrl(parent) {
    // The connection is to the selection model present now; a later setModel would bring a new one
    // without it.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) { OnCurrentItemChanged(ItemFromIndex(current)); });
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) { OnItemExpandChanged(ItemFromIndex(index)); });
    // Collapsing takes the same path as expanding, so a sink's OnItemExpanded has to ask the tree
    // which of the two happened.
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) { OnItemExpandChanged(ItemFromIndex(index)); });
}

CServerItemView::~CServerItemView() = default;

bool CServerItemView::InitServerItemView(ITreeCtrlSink* pITreeCtrlSink) {
    SetItemHeight(26);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    setPalette(pal);
    SetRowLineColor(RGB(242, 242, 242));
    SetExpandBitmap(ResourceBitmap(293), ResourceBitmap(294), SKIN_KEY_COLOR);
    m_crItemText = RGB(31, 47, 82);
    m_crSelectedText = RGB(31, 47, 82);
    m_pITreeCtrlSink = pITreeCtrlSink;
    // Done once: items and m_GameResourceArray hold image indexes, which a second call must not
    // upset.
    if (!m_bImageList) {
        const QImage strip = ResourceBitmap(142);
        std::vector<QImage> images;
        // The tiles start at x = 0, 18 and 36, in the order of IMAGE_PROGRAM, IMAGE_INSTALL and
        // IMAGE_WEB.
        for (int i = 0; i < 3; ++i) {
            QImage image = strip.isNull() ? QImage() : strip.copy(i * kImageSize, 0, kImageSize, kImageSize);
            // A missing picture becomes a transparent one, so the list still has three entries and
            // the fixed indexes hold.
            if (image.isNull()) {
                image = QImage(kImageSize, kImageSize, QImage::Format_ARGB32);
                image.fill(Qt::transparent);
            }
            images.push_back(image);
        }
        SetImageList(std::move(images), SKIN_KEY_COLOR);
        m_bImageList = true;
    }
    m_SkinScrollBar.InitScrollBar(this);
    return true;
}

// The cast fits because AddItem stores the CListItem pointer itself, not one to a derived class.
CListItem* CServerItemView::GetItemNode(HTREEITEM hTreeItem) { return static_cast<CListItem*>(GetItemData(hTreeItem)); }

bool CServerItemView::ExpandItem(CListItem* pListItem) {
    if (pListItem == nullptr || pListItem->m_hTreeItem == nullptr) return false;
    return Expand(pListItem->m_hTreeItem, true);
}

// The parent has to be added first, since its m_hTreeItem decides where the new item goes.
void CServerItemView::AddItem(CListItem* pListItem) {
    if (pListItem == nullptr) return;
    QString text;
    int image = IMAGE_PROGRAM;
    switch (pListItem->GetItemGenre()) {
        case ITEM_GENRE_TYPE: text = GbkToQString(static_cast<CListType*>(pListItem)->m_ListTypeInfo.szTypeName); break;
        case ITEM_GENRE_KIND: text = GbkToQString(static_cast<CListKind*>(pListItem)->m_ListKindInfo.szKindName); break;
        case ITEM_GENRE_SERVER: {
            auto* server = static_cast<CListServer*>(pListItem);
            image = GetItemImageIndex(server);
            text = GbkToQString(server->m_ListServerInfo.szServerName);
            break;
        }
        // Built-in nodes get no item. The root's handle therefore stays null, and the types below
        // it are inserted with a null parent.
        default: return;
    }
    CListItem* parent = pListItem->GetParentItem();
    HTREEITEM item = InsertItem(text, parent != nullptr ? parent->m_hTreeItem : nullptr);
    SetItemData(item, pListItem);
    pListItem->m_hTreeItem = item;

    if (pListItem->GetItemGenre() == ITEM_GENRE_TYPE) {
        SetItemBold(item, true);
        ShowItem(item, text, IMAGE_PROGRAM);
        CResData* res = CSkinWndObject::GetResData();
        // The frame and background pictures come from the skin pack; without it a type keeps the
        // plain program image.
        if (res != nullptr && res->IsLoaded()) {
            InsertItemEx(item, text, SkinBitmap("Frame\\GameStation.bmp"), SKIN_KEY_COLOR);
            EnableItemImgBk(1);
            SetItemBackgroudBitmap(SkinBitmap("Frame\\TreeItemBG.bmp"), SkinBitmap("Frame\\TreeItemExpand.bmp"));
        }
    } else {
        ShowItem(item, text, image);
    }
}

// Looks up the service by its ids under its own kind and updates that node's item and the kind's
// text. A service and its copy under the recent kind hang under different kinds, so refreshing one
// leaves the other's item alone.
void CServerItemView::RefreshItem(CListItem* pListItem) {
    if (pListItem == nullptr || pListItem->GetItemGenre() != ITEM_GENRE_SERVER) return;
    auto* server = static_cast<CListServer*>(pListItem);
    const int image = GetItemImageIndex(server);
    CListServer* shown = server;
    if (server->m_pListKind != nullptr) {
        const tagListServerInfo& info = server->m_ListServerInfo;
        if (CListServer* found = server->m_pListKind->FindServerItem(info.wKindID, info.wServerID, true)) shown = found;
    }
    const QString text = GbkToQString(shown->m_ListServerInfo.szServerName);
    SetItemText(shown->m_hTreeItem, text);
    CListKind* kind = shown->m_pListKind;
    if (kind != nullptr) SetItemText(kind->m_hTreeItem, GbkToQString(kind->m_ListKindInfo.szKindName));
    ShowItem(shown->m_hTreeItem, text, image);
}

void CServerItemView::ShowItem(HTREEITEM hTreeItem, const QString& text, int nImage) {
    if (hTreeItem == nullptr) return;
    InsertItemEx2(hTreeItem, text, nImage, SKIN_KEY_COLOR);
}

// A local path decides before a web address: a service with both shows its application icon. One
// that is not installed gets the install image whatever its record holds.
int CServerItemView::GetItemImageIndex(CListServer* pListServer) {
    if (pListServer == nullptr || pListServer->m_bInstalled == 0) return IMAGE_INSTALL;
    const tagListServerInfo& info = pListServer->m_ListServerInfo;
    if (info.szLocalPath[0] != '\0') return GetIconIndex(info.szLocation, info.wServerID);
    return info.szBSAddress[0] != '\0' ? IMAGE_WEB : IMAGE_INSTALL;
}

// A hit in the cache returns before the path is looked at, so the first icon found for a service
// id stays. Failures are not cached, and a picture that turns up later is found by the next call.
int CServerItemView::GetIconIndex(const char* pszExePath, WORD wServerID) {
    for (int i = 0; i < m_GameResourceArray.GetCount(); ++i) {
        if (m_GameResourceArray[i].wServerID == wServerID) return m_GameResourceArray[i].nImageIndex;
    }
    if (pszExePath == nullptr || !CWinFileInfo::OpenWinFile(pszExePath)) return IMAGE_INSTALL;
    // The executable is never run or loaded: its icon is a picture file beside it.
    const QString exe = GbkToQString(pszExePath);
    const QFileInfo info(exe);
    // For "Plan.exe" this tries "Plan.exe.png", and the next line "Plan.png" in the same folder.
    QImage icon(exe + QStringLiteral(".png"));
    if (icon.isNull()) icon = QImage(info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".png"));
    if (icon.isNull()) return IMAGE_INSTALL;
    // The proportions are kept, so a 36 x 18 picture becomes 18 x 9.
    if (icon.size() != QSize(kImageSize, kImageSize))
        icon = icon.scaled(kImageSize, kImageSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const int index = AddImage(icon, SKIN_KEY_COLOR);
    // Index 0 belongs to the program image, so as an answer here it cannot mean a new icon.
    if (index == 0) return IMAGE_INSTALL;
    m_GameResourceArray.Add(tagGameResourceInfo{wServerID, index});
    return index;
}

// Selects and, if asked, toggles before it returns, so the caller reports the click with the tree
// already in its new state. Off any item it returns null and leaves the selection alone.
HTREEITEM CServerItemView::HitItem(const QPoint& pos, bool bToggle) {
    HTREEITEM item = HitTest(pos);
    if (item == nullptr) return nullptr;
    SelectItem(item);
    if (bToggle && GetChildCount(item) > 0) Expand(item, !IsExpanded(item));
    return item;
}

void CServerItemView::mousePressEvent(QMouseEvent* event) {
    // Selection follows the click notifications below, not the press.
    setFocus(Qt::MouseFocusReason);
    // The base class is not called, so Qt's own selecting and toggling on a press does not run.
    event->accept();
}

void CServerItemView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // The release that ends a double click is no click of its own.
    if (m_bInDoubleClick) {
        m_bInDoubleClick = false;
        return;
    }
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        HTREEITEM item = HitItem(pos, true);
        if (m_pITreeCtrlSink != nullptr) m_pITreeCtrlSink->OnItemLeftClick(GetItemNode(item), item, this);
    } else if (event->button() == Qt::RightButton) {
        HTREEITEM item = HitItem(pos, false);
        if (m_pITreeCtrlSink != nullptr) m_pITreeCtrlSink->OnItemRightClick(GetItemNode(item), item, this);
    }
}

void CServerItemView::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    m_bInDoubleClick = true;
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // No toggle here: the first click's release has already done it, and a second would undo
        // it.
        HTREEITEM item = HitItem(pos, false);
        if (m_pITreeCtrlSink != nullptr) m_pITreeCtrlSink->OnItemLeftDoubleClick(GetItemNode(item), item, this);
    } else if (event->button() == Qt::RightButton) {
        HTREEITEM item = HitItem(pos, false);
        if (m_pITreeCtrlSink != nullptr) m_pITreeCtrlSink->OnItemRightDoubleClick(GetItemNode(item), item, this);
    }
}

void CServerItemView::scrollContentsBy(int dx, int dy) {
    CSkinTreeCtrl::scrollContentsBy(dx, dy);
    // Repaints the whole viewport, not just the strip that scrolling uncovers.
    viewport()->update();
}

// Runs for any change of the current item, by keyboard or code as well as by mouse.
void CServerItemView::OnCurrentItemChanged(HTREEITEM current) {
    if (m_pITreeCtrlSink != nullptr) m_pITreeCtrlSink->OnItemSelChanged(GetItemNode(current), current, this);
}

void CServerItemView::OnItemExpandChanged(HTREEITEM item) {
    if (m_pITreeCtrlSink != nullptr) m_pITreeCtrlSink->OnItemExpanded(GetItemNode(item), item, this);
}
