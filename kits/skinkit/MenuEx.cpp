/*
 * Builds menus from registered item lists and paints them itself, with a coloured band on the
 * left. RegisterMenuResource fills a table shared by all menus; LoadMenu looks a list up there and
 * Fill turns it into actions, with a nested CMenuEx for each popup. The command id travels as a
 * property on the action, from which come the menuCommand signal, the lookups by id and the result
 * of TrackPopupMenu. CMenuStyle supplies the item sizes, QMenu lays the items out from them, and
 * paintEvent draws into the resulting rectangles, so sizes and painting must change together.
 */
#include "kits/skinkit/MenuEx.h"

#include "kits/skinkit/SkinAttribute.h"
#include "kits/skinkit/SkinText.h"

#include <QPaintEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace {

std::map<UINT, std::vector<tagMenuResourceItem>>& Resources() {
    // Created on the first call, so a menu can be registered even while other static objects are
    // still being built.
    static std::map<UINT, std::vector<tagMenuResourceItem>> resources;
    return resources;
}

// An action without this property reads as 0, so 0 stands for "no command" throughout and cannot
// serve as an id.
constexpr const char* kIdProperty = "skinMenuCommand";

// Gives every item the size MeasureItem says and the menu no frame of its own.
class CMenuStyle final : public QProxyStyle {
public:
    CMenuStyle() : QProxyStyle(nullptr) {}
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        if (type == CT_MenuItem) {
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
                QString text = item->text;
                // Cuts off a shortcut after the tab, so "Open\tCtrl+O" is measured as "Open".
                text = text.left(text.indexOf(u'\t') < 0 ? text.size() : text.indexOf(u'\t'));
                return CMenuEx::MeasureItem(item->font, text, item->menuItemType == QStyleOptionMenuItem::Separator);
            }
        }
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        switch (metric) {
        case PM_MenuPanelWidth:
        case PM_MenuHMargin:
        case PM_MenuDesktopFrameWidth:
            return 1;
        case PM_MenuVMargin:
            return 2;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
};

}  // namespace

CMenuEx::CMenuEx(QWidget* parent) : QMenu(parent) {
    m_pStyle = new CMenuStyle;
    // setStyle does not take ownership; as a child of the menu, the style is deleted along with
    // it.
    m_pStyle->setParent(this);
    setStyle(m_pStyle);
    setFont(CSkinAttribute::m_DefaultFont);
    connect(this, &QMenu::triggered, this, [this](QAction* action) {
        const UINT id = action->property(kIdProperty).toUInt();
        if (id != 0) emit menuCommand(id);
    });
}

CMenuEx::~CMenuEx() = default;

void CMenuEx::RegisterMenuResource(UINT nIDResource, std::vector<tagMenuResourceItem> items) {
    // A second registration under the same id replaces the first, while menus already loaded keep
    // the actions they have.
    Resources()[nIDResource] = std::move(items);
}

bool CMenuEx::LoadMenu(UINT nIDResource) {
    auto found = Resources().find(nIDResource);
    // The lookup comes before DestroyMenu, so an unknown id leaves the present items in place.
    if (found == Resources().end()) return false;
    DestroyMenu();
    Fill(found->second);
    return true;
}

// Calls itself for nested popups. The uID of a popup entry is not used, so GetMenuItemID gives 0
// for it.
void CMenuEx::Fill(const std::vector<tagMenuResourceItem>& items) {
    for (const tagMenuResourceItem& item : items) {
        if (item.uFlags & MF_POPUP) {
            // The parent matters beyond memory: DestroyMenu deletes only popups that are children
            // of this menu.
            auto* popup = new CMenuEx(this);
            popup->setTitle(skin::FromGbk(item.strText.c_str()));
            popup->Fill(item.Items);
            // Commands of a popup reach whoever listens to its top menu.
            connect(popup, &CMenuEx::menuCommand, this, &CMenuEx::menuCommand);
            addMenu(popup);
        } else {
            AppendMenu(item.uFlags, item.uID, item.strText.c_str());
        }
    }
}

// Positions count separators too. A position out of range, a plain item, or a popup that is not a
// CMenuEx gives nullptr.
CMenuEx* CMenuEx::GetSubMenu(int nPos) const {
    const QList<QAction*> items = actions();
    if (nPos < 0 || nPos >= items.size()) return nullptr;
    return qobject_cast<CMenuEx*>(items[nPos]->menu());
}

int CMenuEx::GetMenuItemCount() const { return int(actions().size()); }

UINT CMenuEx::GetMenuItemID(int nPos) const {
    const QList<QAction*> items = actions();
    if (nPos < 0 || nPos >= items.size()) return 0;
    return items[nPos]->property(kIdProperty).toUInt();
}

// Without MF_BYPOSITION, nPosition is a command id, and the first plain item of this menu that
// carries it goes; popups are not searched. Returns false if nothing matches.
bool CMenuEx::RemoveMenu(UINT nPosition, UINT nFlags) {
    const QList<QAction*> items = actions();
    QAction* target = nullptr;
    if (nFlags & MF_BYPOSITION) {
        if (nPosition < UINT(items.size())) target = items[int(nPosition)];
    } else {
        for (QAction* action : items)
            if (!action->isSeparator() && !action->menu() && action->property(kIdProperty).toUInt() == nPosition) {
                target = action;
                break;
            }
    }
    if (target == nullptr) return false;
    removeAction(target);
    // Actions made by addAction and addSeparator belong to this menu and are deleted. The action
    // of a popup belongs to the popup, so that one is only detached and the popup lives on.
    if (target->parent() == this) delete target;
    return true;
}

bool CMenuEx::AppendMenu(UINT nFlags, UINT nIDNewItem, const char* lpszNewItem) {
    return AppendMenu(nFlags, nIDNewItem, skin::FromGbk(lpszNewItem));
}

bool CMenuEx::AppendMenu(UINT nFlags, UINT nIDNewItem, const QString& text) {
    if (nFlags & MF_SEPARATOR) {
        addSeparator();
        return true;
    }
    if (nFlags & MF_POPUP) return false;  // popups come from menu resources
    QAction* action = addAction(text);
    action->setProperty(kIdProperty, nIDNewItem);
    // Grayed and disabled come to the same thing here: the item cannot be chosen and is drawn in
    // grey.
    action->setEnabled(!(nFlags & (MF_GRAYED | MF_DISABLED)));
    return true;
}

void CMenuEx::DestroyMenu() {
    // A copy of the list, so removing actions does not disturb the loop.
    const QList<QAction*> items = actions();
    for (QAction* action : items) {
        removeAction(action);
        // The popup must be read before its action may be deleted. deleteLater waits for the event
        // loop, so a popup still handling an event is not destroyed under it.
        if (QMenu* popup = action->menu(); popup != nullptr && popup->parent() == this) popup->deleteLater();
        if (action->parent() == this) delete action;
    }
}

// The colour setters change and repaint this menu alone; its popups keep their own colours.
void CMenuEx::SetBackgroundColor(COLORREF colour) { m_crBackground = colour; update(); }
void CMenuEx::SetLeftColor(COLORREF colour) { m_crLeft = colour; update(); }
void CMenuEx::SetSelectedFillColor(COLORREF colour) { m_crSelectedFill = colour; update(); }
void CMenuEx::SetSelectedBroderColor(COLORREF colour) { m_crSelectedBorder = colour; update(); }
void CMenuEx::SetTextSelectedColor(COLORREF colour) { m_crTextSelected = colour; update(); }

QSize CMenuEx::MeasureItem(const QFont& font, const QString& text, bool bSeparator) {
    if (bSeparator) return QSize(kLeftBand + 40, 7);
    const QFontMetrics metrics(font);
    // The left band plus 10 is where paintEvent starts the text. Of the 36 on the right,
    // paintEvent keeps 20 clear of text, and the arrow of a popup goes there. A font 12 pixels
    // high gives 22, raised to 24; one of 20 gives 30.
    return QSize(kLeftBand + 10 + metrics.horizontalAdvance(text) + 36, std::max(24, metrics.height() + 10));
}

// Blocks until the menu closes and returns the id chosen, also from a popup, or 0 if it was
// dismissed. The flags and the window are ignored.
UINT CMenuEx::TrackPopupMenu(UINT, int x, int y, QWidget*) {
    QAction* chosen = exec(QPoint(x, y));
    return chosen ? chosen->property(kIdProperty).toUInt() : 0;
}

void CMenuEx::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setClipRegion(event->region());
    p.fillRect(rect(), ColorFromRef(m_crBackground));
    p.fillRect(QRect(0, 0, kLeftBand, height()), ColorFromRef(m_crLeft));
    p.setPen(ColorFromRef(m_crSelectedBorder));
    // A one-pixel pen draws the right and bottom edges one pixel outside the rectangle given,
    // hence the -1.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setFont(font());
    for (QAction* action : actions()) {
        if (!action->isVisible()) continue;
        const QRect r = actionGeometry(action);
        if (r.isEmpty()) continue;
        if (action->isSeparator()) {
            p.fillRect(QRect(kLeftBand + 4, r.center().y(), r.right() - kLeftBand - 6, 1), ColorFromRef(m_crLeft).darker(110));
            continue;
        }
        // A disabled item can be the active one, but gets no highlight.
        const bool selected = action == activeAction() && action->isEnabled();
        QColor ink = ColorFromRef(m_crText);
        if (selected) {
            // The right and bottom insets are one larger because drawRect adds a pixel there, so
            // the border ends up 2 pixels in at the sides and 1 at top and bottom.
            const QRect box = r.adjusted(2, 1, -3, -2);
            p.fillRect(box, ColorFromRef(m_crSelectedFill));
            p.setPen(ColorFromRef(m_crSelectedBorder));
            p.drawRect(box);
            ink = ColorFromRef(m_crTextSelected);
        }
        // Set after the selection colour, so grey wins for a disabled item.
        if (!action->isEnabled()) ink = QColor(150, 158, 168);
        p.setPen(ink);
        p.drawText(r.adjusted(kLeftBand + 10, 0, -20, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   action->text());
        if (action->menu() != nullptr) {
            const QPoint c(r.right() - 10, r.center().y());
            const QPoint arrow[] = {QPoint(c.x() - 2, c.y() - 4), QPoint(c.x() + 2, c.y()), QPoint(c.x() - 2, c.y() + 4)};
            p.setBrush(ink);
            p.drawPolygon(arrow, 3);
            // Without this, the outline of a selected item further down would be filled with the
            // arrow's colour.
            p.setBrush(Qt::NoBrush);
        }
    }
}
