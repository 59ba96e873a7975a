#pragma once
// The hall's download window: a small skinned list in which every row is one CDownLoadSink. It
// pages through the rows, retries, cancels or copies the address of a row, removes a row whose
// installer has ended and then announces the installation as a platform event.

#include "hall/program/HallMessages.h"
#include "kits/skinkit/PngImage.h"
#include "kits/skinkit/SkinButton.h"
#include "kits/skinkit/SkinImage.h"
#include "platform/Types.h"

#include <QDialog>
#include <QPoint>
#include <QPointer>

#include <vector>

class CDownLoadSink;
class QPainter;

inline constexpr int IDD_DOWNLOAD_LIST = 317;
inline constexpr int IDT_DOWNLOAD_BLINK = 100;
inline constexpr int IDT_DOWNLOAD_REFRESH = 101;
inline constexpr int DOWNLOAD_BLINK_MS = 150;
inline constexpr int DOWNLOAD_REFRESH_MS = 200;

// Control ids of the list's buttons.
inline constexpr int IDC_DOWNLOAD_LAST_PAGE = 4;
inline constexpr int IDC_DOWNLOAD_NEXT_PAGE = 5;
inline constexpr int IDC_DOWNLOAD_COPY_URL = 1165;
inline constexpr int IDC_DOWNLOAD_CANCEL_ONE = 1179;
inline constexpr int IDC_DOWNLOAD_CANCEL_ALL = 2;
inline constexpr int IDC_DOWNLOAD_RETRY = 3;
inline constexpr int IDC_DOWNLOAD_CLOSE = 1168;

inline constexpr WORD INVALID_WORD_INDEX = 0xFFFF;

class CDlgDownLoad : public QDialog {
public:
    explicit CDlgDownLoad(QWidget* parent = nullptr);
    ~CDlgDownLoad() override;

    // Creates the (hidden, centred) window when it has none; the parent is the main frame.
    bool Create(QWidget* parent);
    bool IsWindowCreated() const { return m_bCreated; }
    // Destroys the window: every row still listed is released.
    void DestroyWindow();

    // Starts a download, or highlights the row that already has these ids. Creates the window
    // when it has none.
    bool AddDownLoad(const char* pszName, const char* pszUrl, WORD wKindID, WORD wServerID);

    virtual void DrawDownLoadList(QPainter* pDC, int cx, int cy);
    void UpdateListLayout();
    WORD HitTestItem(int x, int y) const;

    // The commands of the buttons (and the close button) by control id.
    void OnCommand(int nCommandID);

    // The window that closes the hall when the list empties before a login; the main frame
    // unless set.
    void SetMainWindow(QWidget* pMainWindow) { m_pMainWindow = pMainWindow; }

    int GetDownLoadCount() const { return static_cast<int>(m_DownLoadArray.size()); }
    CDownLoadSink* GetDownLoadItem(int nIndex) const { return m_DownLoadArray.at(static_cast<std::size_t>(nIndex)); }
    CSkinButton* GetButton(int nControlID);

    BYTE m_bInitialized = 0;
    WORD m_wPageIndex = 0;
    WORD m_wPageCount = 0;
    WORD m_wPageRows = 0;
    WORD m_wSelectIndex = INVALID_WORD_INDEX;
    WORD m_wHoverIndex = INVALID_WORD_INDEX;
    WORD m_wBlinkIndex = INVALID_WORD_INDEX;
    WORD m_wBlinkCount = INVALID_WORD_INDEX;
    int m_nItemWidth = 0;
    int m_nItemHeight = 0;
    int m_nScaleWidth = 0;
    int m_nScaleHeight = 0;

protected:
    bool OnInitDialog();
    void OnDestroy();
    LRESULT OnDownLoadItemState(WPARAM wParam);
    void OnTimer(int nIDEvent);
    void OnCancel();

    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void LoadSkin();
    void PlaceButtons();
    void UpdateRowButtons();
    void UpdateHover(const QPoint& point);
    void CancelOne();
    void CloseHallWhenLoggedOut();
    void RemoveRow(CDownLoadSink* pItem);
    CDownLoadSink* SelectedRow() const;

    CSkinButton m_btLastPage;
    CSkinButton m_btNextPage;
    CSkinButton m_btCopyURL;
    CSkinButton m_btCancelOne;
    CSkinButton m_btCancelAll;
    CSkinButton m_btRetry;
    CSkinButton m_btClose;
    CPngImage m_ImageScale;
    CSkinImage m_ImageItem;
    CPngImage m_ImageBack;

    std::vector<CDownLoadSink*> m_DownLoadArray;
    bool m_bCreated = false;
    int m_nBlinkTimer = 0;
    int m_nRefreshTimer = 0;
    bool m_bDragging = false;
    QPoint m_DragOffset;
    QPointer<QWidget> m_pMainWindow;
};
