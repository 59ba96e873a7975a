#pragma once
// A popup menu drawn in the skin's colours: a background, a band down the left, and the item
// under the pointer filled and framed. Menus come from menu resources that the program
// registers (RegisterMenuResource) or are built item by item. A chosen item is reported as the
// command id that TrackPopupMenu returns and that menuCommand signals.

#include "kits/skinkit/SkinTypes.h"

#include <QMenu>

#include <map>
#include <string>
#include <vector>

class QProxyStyle;

// Flags of AppendMenu and RemoveMenu.
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;
// Flags of TrackPopupMenu.
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;

// One item of a menu resource: a command, a separator, or a popup with its items.
struct tagMenuResourceItem {
    UINT uFlags = MF_STRING;
    UINT uID = 0;
    std::string strText;  // GBK
    std::vector<tagMenuResourceItem> Items;  // of a popup
};

class CMenuEx : public QMenu {
    Q_OBJECT
public:
    explicit CMenuEx(QWidget* parent = nullptr);
    ~CMenuEx() override;

    static void RegisterMenuResource(UINT nIDResource, std::vector<tagMenuResourceItem> items);

    // Fills the menu from a registered resource; false when there is none of that id.
    bool LoadMenu(UINT nIDResource);
    // The popup at that position, or null.
    CMenuEx* GetSubMenu(int nPos) const;
    int GetMenuItemCount() const;
    UINT GetMenuItemID(int nPos) const;  // 0 for separators and popups, as the item stands
    bool RemoveMenu(UINT nPosition, UINT nFlags);
    bool AppendMenu(UINT nFlags, UINT nIDNewItem = 0, const char* lpszNewItem = nullptr);
    bool AppendMenu(UINT nFlags, UINT nIDNewItem, const QString& text);
    // Empties the menu and lets its popups go.
    void DestroyMenu();

    void SetBackgroundColor(COLORREF colour);
    void SetLeftColor(COLORREF colour);
    void SetSelectedFillColor(COLORREF colour);
    void SetSelectedBroderColor(COLORREF colour);
    void SetTextSelectedColor(COLORREF colour);

    // Shows the menu at (x, y) in screen coordinates and waits for a choice: the command id, or
    // 0 when the menu was dismissed. owner (may be null) only places the menu on its screen.
    UINT TrackPopupMenu(UINT nFlags, int x, int y, QWidget* owner = nullptr);

    // The size of one item: a separator or a text item.
    static QSize MeasureItem(const QFont& font, const QString& text, bool bSeparator);
    static constexpr int kLeftBand = 26;

signals:
    void menuCommand(UINT uCommandID);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Fill(const std::vector<tagMenuResourceItem>& items);

    COLORREF m_crBackground = RGB(254, 255, 254);
    COLORREF m_crLeft = RGB(232, 237, 238);
    COLORREF m_crSelectedFill = RGB(60, 149, 213);
    COLORREF m_crSelectedBorder = RGB(163, 158, 152);
    COLORREF m_crTextSelected = RGB(255, 255, 255);
    COLORREF m_crText = RGB(28, 47, 80);
    QProxyStyle* m_pStyle = nullptr;
};
