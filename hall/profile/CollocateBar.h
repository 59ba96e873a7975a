#pragma once
// A narrow vertical bar of image buttons switching between the pages of a settings dialog.
// The pages belong to the owner dialog; the bar creates each page's window on first show, keeps
// one page shown in the page area and asks the shown page before it leaves it.

#include "hall/tree/ArrayTemplate.h"
#include "kits/skinkit/PngImage.h"
#include "platform/Types.h"

#include <QRect>
#include <QWidget>

class CCollocateItem;

inline constexpr WORD COLLOCATE_NONE = 0xFFFF;
inline constexpr int IDC_COLLOCATE_BAR = 100;
inline constexpr int IDC_COLLOCATE_CURSOR = 209;

class CCollocateBar : public QWidget {
public:
    explicit CCollocateBar(QWidget* parent = nullptr);
    ~CCollocateBar() override;

    // Creates the bar as a visible child of parent at rect (state cleared, image loaded).
    bool Create(QWidget* parent, const QRect& rect);

    bool AddItem(CCollocateItem* pItem);
    // The page area in the parent's coordinates; pages with a window move into it.
    void SetItemRect(const QRect& rcItemRect);
    bool SwitchTo(CCollocateItem* pItem);

    // The button under a point of the bar, COLLOCATE_NONE for none.
    WORD HitTest(const QPoint& point) const;
    CCollocateItem* GetActiveItem() const;
    WORD GetActiveIndex() const { return m_wActiveItem; }
    WORD GetHoverIndex() const { return m_wItemHover; }
    WORD GetDownIndex() const { return m_wItemDown; }
    int GetButtonWidth() const { return m_nButtonWidth; }
    int GetButtonHeight() const { return m_nButtonHeight; }
    const QRect& GetItemRect() const { return m_rcItemRect; }
    // Loads the button image from a PNG (three columns by two rows); sizes the buttons.
    bool SetButtonImage(const void* pBytes, long lSize);

protected:
    void OnCreate();
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void UpdateCursor(const QPoint& point);

    BYTE m_bMouseTracking = 0;
    WORD m_wItemDown = COLLOCATE_NONE;
    WORD m_wItemHover = COLLOCATE_NONE;
    WORD m_wActiveItem = COLLOCATE_NONE;
    int m_nButtonWidth = 0;
    int m_nButtonHeight = 0;
    QRect m_rcItemRect;
    CArrayTemplate<CCollocateItem*> m_CollocateItemArray;
    CPngImage m_ImageButton;
};
