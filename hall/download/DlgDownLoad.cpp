/*
 * Shows the running downloads as a paged, skinned list and turns clicks into actions on the rows,
 * which the window owns through m_DownLoadArray. AddDownLoad creates the window when needed,
 * appends a row and starts it; the row then reports state changes synchronously through event() to
 * OnDownLoadItemState, which removes it once installed. Byte counts and speed arrive without a
 * report, so a 200 ms timer repaints and DrawDownLoadList reads them from the rows. Selection,
 * hover and blink index the whole array, not the page. After rows are added or removed,
 * UpdateListLayout must run to recompute pages, buttons and window height.
 */
#include "hall/download/DlgDownLoad.h"

#include "hall/program/Globals.h"
#include "hall/program/PlatformEvent.h"
#include "hall/frame/QiyanFrame.h"
#include "hall/download/DownLoadSink.h"
#include "kits/corekit/GbkText.h"
#include "kits/sharekit/ResData.h"
#include "kits/skinkit/ImageHandle.h"
#include "kits/skinkit/SkinTypes.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QTimerEvent>

#include <algorithm>
#include <cstdio>
#include <new>

namespace {

// The window grows with the list from three rows to six; a longer list is split into pages.
constexpr int kMinPageRows = 3;
constexpr int kMaxPageRows = 6;
// Eight ticks of DOWNLOAD_BLINK_MS, 8 x 150 ms, keep a row marked for 1.2 seconds.
constexpr int kBlinkTicks = 8;
// Top of the column header in pixels. The first row starts one item height lower: with items 30
// pixels high, at y = 64.
constexpr int kListTop = 34;

// The skin pack's bytes live until exit; null when the pack or the name is missing.
const unsigned char* SkinBytes(const char* name, unsigned long& size) {
    // Cleared first, so a caller sees size 0 when the pack is not loaded.
    size = 0;
    CResData* res = g_GlobalUnits.m_pResData;
    if (res == nullptr || !res->IsLoaded()) return nullptr;
    return res->ReadData(name, size);
}

// A missing picture leaves the button as it was, so an incomplete skin pack does not stop the
// window from opening.
void SetButtonFromSkin(CSkinButton& button, const char* name) {
    unsigned long size = 0;
    if (const unsigned char* bytes = SkinBytes(name, size)) button.SetButtonImage(bytes, static_cast<long>(size), false);
}

QCursor RowCursor() {
    // Loaded once, on first use, and shared by later calls. The system hand stands in when the
    // resource is missing; the hot spot is the picture's top left corner.
    static const QPixmap hand(QStringLiteral(":/res/cursor/209.png"));
    return hand.isNull() ? QCursor(Qt::PointingHandCursor) : QCursor(hand, 0, 0);
}

// Percentage done; sizes up to 4 GB without overflow.
long Percent(DWORD received, DWORD size) {
    // The size stays 0 until the transfer announces it, and a row may be drawn before that.
    if (size == 0) return 0;
    // The product is formed in 64 bits: 1,500,000,000 of 3,000,000,000 bytes gives 150,000,000,000
    // before the division, far beyond 32 bits, and then 50.
    return static_cast<long>(static_cast<unsigned long long>(received) * 100ull / size);
}

}  // namespace

// Wires the buttons to OnCommand, but loads no skin and starts no timer; that waits for Create, so
// an unused dialog costs little.
CDlgDownLoad::CDlgDownLoad(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_btLastPage(this),
      m_btNextPage(this),
      m_btCopyURL(this),
      m_btCancelOne(this),
      m_btCancelAll(this),
      m_btRetry(this),
      m_btClose(this) {
    // Without tracking, Qt sends move events only while a button is held, and hovering could not
    // highlight a row.
    setMouseTracking(true);
    const struct {
        CSkinButton* button;
        int id;
    } buttons[] = {
        {&m_btLastPage, IDC_DOWNLOAD_LAST_PAGE}, {&m_btNextPage, IDC_DOWNLOAD_NEXT_PAGE},
        {&m_btCopyURL, IDC_DOWNLOAD_COPY_URL},   {&m_btCancelOne, IDC_DOWNLOAD_CANCEL_ONE},
        {&m_btCancelAll, IDC_DOWNLOAD_CANCEL_ALL}, {&m_btRetry, IDC_DOWNLOAD_RETRY},
        {&m_btClose, IDC_DOWNLOAD_CLOSE},
    };
    for (const auto& b : buttons) {
        // Copied by value into the lambda, which outlives this local table.
        const int id = b.id;
        // With no default button and no focus, the keyboard cannot press a button by accident, and
        // the rows' window keeps the focus.
        b.button->setAutoDefault(false);
        b.button->setFocusPolicy(Qt::NoFocus);
        connect(b.button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
    }
}

CDlgDownLoad::~CDlgDownLoad() {
    // OnDestroy stops the timers and releases the rows of a created window. The loop below then
    // finds an empty array, and has work only for rows held without a created window.
    if (m_bCreated) OnDestroy();
    for (CDownLoadSink* item : m_DownLoadArray) item->Release();
    m_DownLoadArray.clear();
}

CSkinButton* CDlgDownLoad::GetButton(int nControlID) {
    switch (nControlID) {
        case IDC_DOWNLOAD_LAST_PAGE: return &m_btLastPage;
        case IDC_DOWNLOAD_NEXT_PAGE: return &m_btNextPage;
        case IDC_DOWNLOAD_COPY_URL: return &m_btCopyURL;
        case IDC_DOWNLOAD_CANCEL_ONE: return &m_btCancelOne;
        case IDC_DOWNLOAD_CANCEL_ALL: return &m_btCancelAll;
        case IDC_DOWNLOAD_RETRY: return &m_btRetry;
        case IDC_DOWNLOAD_CLOSE: return &m_btClose;
        default: return nullptr;
    }
}

bool CDlgDownLoad::Create(QWidget* parent) {
    // Calling it again is harmless to the rows: an existing window is kept as it is, even if
    // another parent is passed.
    if (m_bCreated) return true;
    // The flags are passed again because setParent without them would clear the window flags and
    // turn the dialog into an embedded child.
    if (parent != parentWidget()) setParent(parent, Qt::Dialog | Qt::FramelessWindowHint);
    m_bCreated = true;
    OnInitDialog();
    // Centred over the parent (or the screen) when created; shown only by a request.
    const QRect area = parent != nullptr ? parent->geometry()
                       : (screen() != nullptr ? screen()->availableGeometry() : QRect(0, 0, 800, 600));
    move(area.center() - QPoint(width() / 2, height() / 2));
    return true;
}

// Ends the window's session but not the C++ object: Create or AddDownLoad can bring it back with
// an empty list. A second call returns at once.
void CDlgDownLoad::DestroyWindow() {
    if (!m_bCreated) return;
    hide();
    OnDestroy();
    m_bCreated = false;
}

// Puts the page, selection and blink state back to its start values, because the same object may
// be created again after DestroyWindow.
bool CDlgDownLoad::OnInitDialog() {
    m_wPageIndex = m_wPageCount = m_wPageRows = 0;
    m_wSelectIndex = m_wHoverIndex = m_wBlinkIndex = m_wBlinkCount = INVALID_WORD_INDEX;
    // Must be set before PlaceButtons, which otherwise positions just the close button.
    m_bInitialized = 1;
    m_nRefreshTimer = startTimer(DOWNLOAD_REFRESH_MS);
    // The skin is loaded before the buttons are placed, since their positions are computed from
    // their current widths and heights.
    LoadSkin();
    setWindowTitle(GbkToQString("应用下载："));
    PlaceButtons();
    return true;
}

// Fetches the pictures and derives the row and progress bar measures from them. UpdateListLayout
// and HitTestItem depend on these measures. A picture that is missing is skipped.
void CDlgDownLoad::LoadSkin() {
    unsigned long size = 0;
    if (const unsigned char* bytes = SkinBytes("Frame\\DOWN_LOAD_SCALE.png", size)) m_ImageScale.LoadImage(bytes, static_cast<long>(size));
    if (const unsigned char* bytes = SkinBytes("Frame\\DOWN_LOAD_ITEM.bmp", size)) m_ImageItem.SetLoadInfo(bytes, static_cast<long>(size), true);
    if (const unsigned char* bytes = SkinBytes("Frame\\DlgDownloadBg.png", size)) m_ImageBack.LoadImage(bytes, static_cast<long>(size));

    if (m_ImageItem.IsSetLoadInfo()) {
        CImageHandle item(&m_ImageItem);
        m_nItemWidth = item.GetWidth();
        // The item picture holds five stripes of equal height, so a picture 150 pixels high gives
        // rows of 30.
        m_nItemHeight = item.GetHeight() / 5;
    }
    m_nScaleWidth = m_ImageScale.GetWidth();
    // The progress picture has two halves: the empty track above and the filled bar below.
    m_nScaleHeight = m_ImageScale.GetHeight() / 2;

    SetButtonFromSkin(m_btLastPage, "Frame\\DownloadLastPage.bmp");
    SetButtonFromSkin(m_btNextPage, "Frame\\DownloadNextPage.bmp");
    SetButtonFromSkin(m_btCopyURL, "Frame\\btCopyDownloadURL.bmp");
    SetButtonFromSkin(m_btCancelOne, "Frame\\btCancelDownloadOne.bmp");
    SetButtonFromSkin(m_btCancelAll, "Frame\\btCancelDownloadAll.bmp");
    SetButtonFromSkin(m_btRetry, "Frame\\btDownloadRetry.bmp");
    SetButtonFromSkin(m_btClose, "Frame\\DlgDownloadclose.bmp");
}

// Shared by DestroyWindow and the destructor. The timers are stopped and their ids zeroed first,
// so no tick is handled for a cleared list and a second pass kills nothing twice.
void CDlgDownLoad::OnDestroy() {
    if (m_nRefreshTimer != 0) killTimer(m_nRefreshTimer);
    if (m_nBlinkTimer != 0) killTimer(m_nBlinkTimer);
    m_nRefreshTimer = m_nBlinkTimer = 0;
    m_wPageIndex = m_wPageCount = m_wPageRows = 0;
    m_wSelectIndex = m_wHoverIndex = m_wBlinkIndex = m_wBlinkCount = INVALID_WORD_INDEX;
    m_bInitialized = 0;
    // A running transfer goes with its row; a started installer runs on unwatched.
    std::vector<CDownLoadSink*> rows;
    // The array is emptied before the rows are deleted, so a lookup made during the releases
    // cannot find a row that is already going away.
    rows.swap(m_DownLoadArray);
    for (CDownLoadSink* item : rows) item->Release();
}

// Kind and server id together identify a download. A match is brought to the front and blinks
// instead of being fetched twice, whatever its state; a failed row is therefore not restarted
// here. True means the list has a row for the request, even if starting it failed at once.
bool CDlgDownLoad::AddDownLoad(const char* pszName, const char* pszUrl, WORD wKindID, WORD wServerID) {
    if (!m_bCreated) Create(parentWidget());

    for (std::size_t i = 0; i < m_DownLoadArray.size(); ++i) {
        CDownLoadSink* item = m_DownLoadArray[i];
        if (item->m_wKindID == wKindID && item->m_wServerID == wServerID) {
            show();
            raise();
            activateWindow();
            m_wBlinkIndex = static_cast<WORD>(i);
            m_wBlinkCount = 0;
            // A blink already running is restarted, so the new row gets its full eight ticks.
            if (m_nBlinkTimer != 0) killTimer(m_nBlinkTimer);
            m_nBlinkTimer = startTimer(DOWNLOAD_BLINK_MS);
            return true;
        }
    }

    CDownLoadSink* item = new (std::nothrow) CDownLoadSink;
    if (item == nullptr) return false;
    try {
        m_DownLoadArray.push_back(item);
    } catch (const std::bad_alloc&) {
        // The row is not in the array yet, so nobody else would release it.
        item->Release();
        return false;
    }
    // The row is listed and knows its owner before it starts, because StartDownLoad already sends
    // its first report and OnDownLoadItemState looks the row up in the array.
    item->SetOwner(this);
    item->StartDownLoad(pszName, pszUrl, wKindID, wServerID);

    // Run after the push, so the page count, buttons and window height include the new row.
    UpdateListLayout();
    show();
    raise();
    activateWindow();
    repaint();
    return true;
}

// Derives the paging from the number of rows and pulls the indexes back into range. The row count
// per page is clamped to 3..6, then the page count is rounded up: 4 rows give one page of 4, while
// 7 give 6 per page and (7 + 5) / 6 = 2 pages. An empty list has 0 pages but keeps the height of 3
// rows.
void CDlgDownLoad::UpdateListLayout() {
    const int n = GetDownLoadCount();
    m_wPageRows = static_cast<WORD>(std::clamp(n, kMinPageRows, kMaxPageRows));
    m_wPageCount = static_cast<WORD>((n + m_wPageRows - 1) / m_wPageRows);
    // Removing the sole row of the last page would leave the index past the end, so it steps back
    // to the new last page.
    if (m_wPageCount > 0 && m_wPageIndex >= m_wPageCount) m_wPageIndex = static_cast<WORD>(m_wPageCount - 1);
    if (m_wPageCount == 0) m_wPageIndex = 0;

    const int first = m_wPageIndex * m_wPageRows;
    // Inclusive index of the last row on this page. With an empty list it is -1, below first,
    // which is why the clamp further down is guarded.
    const int last = std::min((m_wPageIndex + 1) * m_wPageRows - 1, n - 1);
    if (m_wHoverIndex != INVALID_WORD_INDEX && (m_wHoverIndex < first || m_wHoverIndex > last)) m_wHoverIndex = INVALID_WORD_INDEX;
    if (m_wSelectIndex == INVALID_WORD_INDEX) {
        m_wSelectIndex = 0;
    } else if (last >= first) {
        m_wSelectIndex = static_cast<WORD>(std::clamp<int>(m_wSelectIndex, first, last));
    }

    m_btLastPage.setEnabled(m_wPageIndex > 0);
    m_btNextPage.setEnabled(m_wPageIndex + 1 < m_wPageCount);
    // Needs the final selection, so it follows the clamping above.
    UpdateRowButtons();

    // One extra item height is for the column header; the remaining 85 pixels leave room for the
    // caption and the bottom buttons. Six rows of 30 give 7 x 30 + 85 = 295.
    resize(m_nItemWidth + 14, (m_wPageRows + 1) * m_nItemHeight + 85);
}

// Makes the buttons follow the state of the selected row. It must run whenever the selection or
// that row's state changes; with no selection all three are disabled.
void CDlgDownLoad::UpdateRowButtons() {
    const CDownLoadSink* row = SelectedRow();
    m_btCancelOne.setEnabled(row != nullptr && row->m_cbDownLoadState != DOWNLOAD_STATE_INSTALLING);
    m_btCopyURL.setEnabled(row != nullptr && row->m_cbDownLoadState != DOWNLOAD_STATE_INSTALLING);
    m_btRetry.setEnabled(row != nullptr && row->m_cbDownLoadState == DOWNLOAD_STATE_FAILED);
}

// Returns null for no selection and for an index past the end, so callers need just one test. The
// array keeps ownership.
CDownLoadSink* CDlgDownLoad::SelectedRow() const {
    if (m_wSelectIndex == INVALID_WORD_INDEX || m_wSelectIndex >= m_DownLoadArray.size()) return nullptr;
    return m_DownLoadArray[m_wSelectIndex];
}

// Maps window coordinates to an index in the whole list, not on the page. With items 30 high, rows
// begin at 64, so y = 100 gives (100 - 30 - 34) / 30 = 1, the second visible row; on the second
// page of six that is index 7. Header, side borders and empty rows give INVALID_WORD_INDEX.
WORD CDlgDownLoad::HitTestItem(int x, int y) const {
    const int n = GetDownLoadCount();
    const int first = m_wPageIndex * m_wPageRows;
    const int visible = std::min(n - first, kMaxPageRows);
    // Guards the division when no item picture was loaded, and a page that holds no rows.
    if (m_nItemHeight <= 0 || visible <= 0) return INVALID_WORD_INDEX;
    if (x > 7 && x < width() - 7 && y > m_nItemHeight + kListTop && y < (visible + 1) * m_nItemHeight + kListTop) {
        return static_cast<WORD>(first + (y - m_nItemHeight - kListTop) / m_nItemHeight);
    }
    return INVALID_WORD_INDEX;
}

// Paints back to front: background, header, then for each slot its stripe and, if a row fills it,
// the texts and bar. It only reads the rows. Missing pictures are left out, but the texts still
// appear.
void CDlgDownLoad::DrawDownLoadList(QPainter* pDC, int cx, int cy) {
    pDC->setBackgroundMode(Qt::TransparentMode);
    pDC->setPen(Qt::black);

    if (!m_ImageBack.IsNull()) {
        const int bw = m_ImageBack.GetWidth();
        const int bh = m_ImageBack.GetHeight();
        // The picture is drawn in bands so that a taller window does not distort its edges: the
        // upper 35 and lower 50 pixels keep their height, and the part between is stretched. The
        // bottom band is drawn last, over the stretched one.
        m_ImageBack.DrawImage(pDC, 0, 0, cx, 35, 0, 0, bw, 35);
        m_ImageBack.DrawImage(pDC, 0, 35, cx, cy - 35, 0, 35, bw, bh - 35);
        m_ImageBack.DrawImage(pDC, 0, cy - 50, cx, 50, 0, bh - 50, bw, 50);
    }

    CImageHandle item(m_ImageItem.IsSetLoadInfo() ? &m_ImageItem : nullptr);
    const bool haveItem = item.IsResourceValid() && m_ImageItem.IsLoaded();
    if (haveItem) m_ImageItem.BitBlt(pDC, 7, kListTop, m_nItemWidth, m_nItemHeight, 0, 0);

    const int n = GetDownLoadCount();
    const QFontMetrics metrics(pDC->font());
    for (int d = 0; d < m_wPageRows; ++d) {
        const int i = m_wPageIndex * m_wPageRows + d;
        const int y = (d + 1) * m_nItemHeight + kListTop;
        // Stripe 0 is the header; 1 and 2 alternate as plain rows, 3 marks hover and 4 the
        // selection. Blink is tested before selection, and selection before hover. The invalid
        // index 0xFFFF matches no slot of a normal list.
        int stripe = d % 2 == 0 ? 2 : 1;
        if (i == m_wBlinkIndex) {
            stripe = d % 2 == 0 ? 4 : 1;
        } else if (i == m_wSelectIndex) {
            stripe = 4;
        } else if (i == m_wHoverIndex) {
            stripe = 3;
        }
        if (haveItem) m_ImageItem.BitBlt(pDC, 7, y, m_nItemWidth, m_nItemHeight, 0, stripe * m_nItemHeight);
        // Slots beyond the last row keep their stripe, so a short list still fills the minimum of
        // three rows.
        if (i >= n) continue;

        const CDownLoadSink* row = m_DownLoadArray[static_cast<std::size_t>(i)];
        const QRect nameBox(QPoint(7, y), QPoint(90, y + 29));
        pDC->drawText(nameBox, Qt::AlignCenter | Qt::TextSingleLine,
                      metrics.elidedText(GbkToQString(row->m_szName), Qt::ElideRight, nameBox.width()));
        char text[64];
        if (row->m_cbDownLoadState == DOWNLOAD_STATE_DOWNLOADING || row->m_cbDownLoadState == DOWNLOAD_STATE_INSTALLING) {
            // Thousands of bytes, not 1024, in step with the speed, which is bytes per
            // millisecond.
            std::snprintf(text, sizeof(text), "%ld KB", static_cast<long>(row->m_dwFileSize / 1000));
            pDC->drawText(QRect(QPoint(91, y), QPoint(170, y + 29)), Qt::AlignCenter | Qt::TextSingleLine, GbkToQString(text));
            std::snprintf(text, sizeof(text), "%ld KB/S", static_cast<long>(row->m_dwSpeed));
            pDC->drawText(QRect(QPoint(405, y), QPoint(489, y + 29)), Qt::AlignCenter | Qt::TextSingleLine, GbkToQString(text));
        }
        if (row->m_cbDownLoadState != DOWNLOAD_STATE_IDLE) {
            // The text shows the percentage unclamped, unlike the bar below.
            const long p = Percent(row->m_dwReceived, row->m_dwFileSize);
            std::snprintf(text, sizeof(text), "%ld%% %s", p, DownLoadStateText(row->m_cbDownLoadState));
            pDC->drawText(322, y + 8 + metrics.ascent(), GbkToQString(text));
            if (!m_ImageScale.IsNull()) {
                m_ImageScale.DrawImage(pDC, 175, y + 8, m_nScaleWidth, m_nScaleHeight, 0, 0);
                // A size announced too small must not push the fill past the track.
                const int fill = static_cast<int>(m_nScaleWidth * std::min(p, 100L) / 100);
                if (fill > 0) m_ImageScale.DrawImage(pDC, 175, y + 8, fill, m_nScaleHeight, 0, m_nScaleHeight);
            }
        }
    }
    // Repeats one pixel line of the header picture as the lower border of the last row.
    if (haveItem) m_ImageItem.BitBlt(pDC, 7, (m_wPageRows + 1) * m_nItemHeight + kListTop, m_nItemWidth, 1, 0, 0);
}

// Composes the whole window in memory and copies it in one step, so the frequent repaints do not
// flicker. The inner scope ends the first painter before its image is used.
void CDlgDownLoad::paintEvent(QPaintEvent*) {
    const int cx = width();
    const int cy = height();
    if (cx <= 0 || cy <= 0) return;
    QImage image(cx, cy, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter dc(&image);
        QFont font(GbkToQString("宋体"));
        font.setPixelSize(12);
        font.setStyleStrategy(QFont::PreferAntialias);
        dc.setFont(font);
        DrawDownLoadList(&dc, cx, cy);
    }
    QPainter screen(this);
    screen.drawImage(0, 0, image);
}

void CDlgDownLoad::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // A minimized window has no useful size to shape or to lay out.
    if (isMinimized()) return;
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, width() + 1, height() + 1), 4.5, 4.5);
    // The mask cuts the corners of the borderless window round. It follows the size, so it is
    // rebuilt on each resize that is handled.
    setMask(QRegion(path.toFillPolygon().toPolygon()));
    PlaceButtons();
}

// The lower right buttons are laid out leftwards from the edge, 10 pixels apart, using the width
// of the cancel-all button for all three. At a window width of 500 and a button width of 80 they
// start at 405, 315 and 225; the copy button ends at 215.
void CDlgDownLoad::PlaceButtons() {
    m_btClose.move(width() - m_btClose.width() - 2, 2);
    if (!m_bInitialized) return;
    const int ch = height();
    const int cw = width();
    m_btLastPage.move(10, ch - m_btLastPage.height() - 13);
    m_btNextPage.move(m_btLastPage.width() + 15, ch - m_btLastPage.height() - 13);
    const int w = m_btCancelAll.width();
    const int y = ch - m_btCancelAll.height() - 11;
    m_btCancelAll.move(cw - w - 15, y);
    m_btCancelOne.move(cw - 2 * w - 25, y);
    m_btRetry.move(cw - 3 * w - 35, y);
    m_btCopyURL.move(cw - 3 * w - 45 - m_btCopyURL.width(), y);
}

// Repaints only when the hovered row changes, since move events arrive in quick succession.
void CDlgDownLoad::UpdateHover(const QPoint& point) {
    const WORD hover = HitTestItem(point.x(), point.y());
    if (hover != m_wHoverIndex) {
        m_wHoverIndex = hover;
        update();
    }
    if (hover != INVALID_WORD_INDEX) {
        setCursor(RowCursor());
    } else {
        unsetCursor();
    }
}

void CDlgDownLoad::mouseMoveEvent(QMouseEvent* event) {
    // The button state is checked as well, so a release that did not reach this window does not
    // leave it stuck to the pointer.
    if (m_bDragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_DragOffset);
        return;
    }
    UpdateHover(event->position().toPoint());
}

void CDlgDownLoad::leaveEvent(QEvent* event) {
    QDialog::leaveEvent(event);
    if (m_wHoverIndex != INVALID_WORD_INDEX) {
        m_wHoverIndex = INVALID_WORD_INDEX;
        update();
    }
}

// Above the list a press starts a drag; below, it selects the row under the pointer. A press
// outside the rows clears the selection, because the hover index is then invalid.
void CDlgDownLoad::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QDialog::mousePressEvent(event);
    const QPoint point = event->position().toPoint();
    if (point.y() <= 33) {
        // The caption strip drags the borderless window.
        m_bDragging = true;
        m_DragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
        return;
    }
    // The hover index is refreshed from the press itself, as there may have been no move event
    // before it.
    UpdateHover(point);
    if (m_wHoverIndex != m_wSelectIndex) {
        m_wSelectIndex = m_wHoverIndex;
        update();
        UpdateRowButtons();
    }
}

void CDlgDownLoad::mouseReleaseEvent(QMouseEvent* event) {
    m_bDragging = false;
    QDialog::mouseReleaseEvent(event);
}

// The press that begins a double click has already selected the row, so the selected row is the
// one under the pointer. Only a failed row reacts, by starting again.
void CDlgDownLoad::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (HitTestItem(event->position().toPoint().x(), event->position().toPoint().y()) == INVALID_WORD_INDEX) return;
    CDownLoadSink* row = SelectedRow();
    if (row != nullptr && row->m_cbDownLoadState == DOWNLOAD_STATE_FAILED) OnCommand(IDC_DOWNLOAD_RETRY);
}

void CDlgDownLoad::keyPressEvent(QKeyEvent* event) {
    // Escape and Return neither close nor confirm the list.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}

// QDialog's own reject would hide the window without asking; this path asks first.
void CDlgDownLoad::reject() { OnCancel(); }

void CDlgDownLoad::closeEvent(QCloseEvent* event) {
    // The event is refused because the window may close only after the question; DestroyWindow
    // then hides it.
    event->ignore();
    OnCancel();
}

// Limits and states are checked again here even though the buttons are disabled to match, since
// this method is public and also called from the double click.
void CDlgDownLoad::OnCommand(int nCommandID) {
    switch (nCommandID) {
        case IDC_DOWNLOAD_LAST_PAGE:
        case IDC_DOWNLOAD_NEXT_PAGE: {
            const bool back = nCommandID == IDC_DOWNLOAD_LAST_PAGE;
            if (back ? m_wPageIndex == 0 : m_wPageIndex + 1 >= m_wPageCount) return;
            m_wPageIndex = static_cast<WORD>(back ? m_wPageIndex - 1 : m_wPageIndex + 1);
            m_wBlinkIndex = INVALID_WORD_INDEX;
            // The selection belongs to the page being left, so it is dropped together with the
            // buttons that act on it.
            m_wSelectIndex = INVALID_WORD_INDEX;
            m_btCancelOne.setEnabled(false);
            m_btRetry.setEnabled(false);
            m_btCopyURL.setEnabled(false);
            m_btLastPage.setEnabled(m_wPageIndex > 0);
            m_btNextPage.setEnabled(m_wPageIndex + 1 < m_wPageCount);
            update();
            return;
        }
        case IDC_DOWNLOAD_RETRY: {
            CDownLoadSink* row = SelectedRow();
            // The row is reused with its own fields and ids; StartDownLoad refuses unless it is
            // idle or failed.
            if (row != nullptr) row->StartDownLoad(row->m_szName, row->m_szDownLoadURL, row->m_wKindID, row->m_wServerID);
            return;
        }
        case IDC_DOWNLOAD_COPY_URL: {
            CDownLoadSink* row = SelectedRow();
            if (row == nullptr || row->m_cbDownLoadState == DOWNLOAD_STATE_INSTALLING) return;
            QClipboard* clipboard = QGuiApplication::clipboard();
            if (clipboard == nullptr) return;
            clipboard->setText(GbkToQString(row->m_szDownLoadURL));
            CGlobalUnits::ShowMessageBox("应用程序更新下载地址已经复制到剪切板了，\n可以通过浏览器或下载工具进行下载！", "应用程序版本更新",
                                         MB_ICONQUESTION, 1, 5, nullptr);
            return;
        }
        case IDC_DOWNLOAD_CANCEL_ONE: CancelOne(); return;
        case IDC_DOWNLOAD_CANCEL_ALL:
        case IDC_DOWNLOAD_CLOSE: OnCancel(); return;
        default: return;
    }
}

// Cancels the selected row alone. An emptied list takes the window with it and, before a login,
// the hall.
void CDlgDownLoad::CancelOne() {
    CDownLoadSink* row = SelectedRow();
    // A row that is installing cannot be cancelled (its button is disabled too).
    if (row == nullptr || row->m_cbDownLoadState == DOWNLOAD_STATE_INSTALLING) return;
    // The transfer is stopped while the row is still listed, then the row is unlisted, then
    // deleted. Released first, it would leave a dangling pointer in the array.
    row->AbortDownLoad();
    RemoveRow(row);
    row->Release();
    if (m_DownLoadArray.empty()) {
        DestroyWindow();
        CloseHallWhenLoggedOut();
        return;
    }
    // The selection may now point past the end; the layout moves it onto the last row of the page.
    UpdateListLayout();
    update();
}

void CDlgDownLoad::OnCancel() {
    if (!m_bCreated) return;
    // The second button is the default, so a quick Return does not throw the downloads away.
    const int answer = CGlobalUnits::ShowMessageBox("您确定要取消全部的程序下载更新吗 ", "栖岩大厅", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
                                                    0, 0, this);
    if (answer != IDYES) return;
    // DestroyWindow tests m_bCreated itself, so a window that went away while the question was
    // open is not torn down twice.
    DestroyWindow();
    CloseHallWhenLoggedOut();
}

// Without a login, an empty list leaves the hall nothing to go on with. The QPointer turns null if
// the window set by SetMainWindow is destroyed, and the main frame is used instead.
void CDlgDownLoad::CloseHallWhenLoggedOut() {
    if (g_GlobalUnits.m_bLoggedIn != 0) return;
    QWidget* mainWindow = m_pMainWindow != nullptr ? m_pMainWindow.data() : static_cast<QWidget*>(g_pMainFrame);
    // Queued, so the close runs after the current click or row report has returned, not in the
    // middle of it.
    if (mainWindow != nullptr) QMetaObject::invokeMethod(mainWindow, "close", Qt::QueuedConnection);
}

// Takes the row out of the array without deleting it; the caller must release it and then refresh
// the layout.
void CDlgDownLoad::RemoveRow(CDownLoadSink* pItem) {
    m_DownLoadArray.erase(std::remove(m_DownLoadArray.begin(), m_DownLoadArray.end(), pItem), m_DownLoadArray.end());
    // Indexes past the removed row move up with it.
    m_wBlinkIndex = INVALID_WORD_INDEX;
    m_wBlinkCount = INVALID_WORD_INDEX;
    if (m_nBlinkTimer != 0) {
        killTimer(m_nBlinkTimer);
        m_nBlinkTimer = 0;
    }
}

// Runs inside the row's own SendStateReport. For an installed row it deletes the sender, so the
// row must not touch its members after that report.
LRESULT CDlgDownLoad::OnDownLoadItemState(WPARAM wParam) {
    auto* row = reinterpret_cast<CDownLoadSink*>(wParam);
    // The pointer is compared before it is used, so a report from an unlisted row is not
    // dereferenced.
    if (std::find(m_DownLoadArray.begin(), m_DownLoadArray.end(), row) == m_DownLoadArray.end()) {
        if (m_bCreated) update();
        return 0;  // a row being cancelled reports once more on its way out
    }
    if (row->m_cbDownLoadState == DOWNLOAD_STATE_INSTALLED) {
        // Packed before the release destroys the ids: server 2 and kind 5 give 0x00020005.
        const LPARAM data = (static_cast<LPARAM>(row->m_wServerID) << 16) | row->m_wKindID;
        RemoveRow(row);
        row->Release();
        const bool last = m_DownLoadArray.empty();
        if (last) {
            DestroyWindow();
        } else {
            UpdateListLayout();
            update();
        }
        // Posted after the list is consistent again, so a listener that looks at it no longer
        // finds the finished row.
        if (g_pPlatformEvent != nullptr) g_pPlatformEvent->PostEvent(PLATFORM_EVENT_APP_INSTALLED, data);
        // Before a login the only download is the hall's own update: once it is installed the
        // old hall, which shows no window any more, makes way, as when the list is cancelled.
        if (last) CloseHallWhenLoggedOut();
    } else if (row == SelectedRow()) {
        UpdateRowButtons();
    }
    // Tested because DestroyWindow may have run above.
    if (m_bCreated) update();
    return 0;
}

// Both timers end in a repaint; the refresh timer does nothing else, and that is how progress and
// speed become visible.
void CDlgDownLoad::OnTimer(int nIDEvent) {
    if (nIDEvent == IDT_DOWNLOAD_BLINK) {
        ++m_wBlinkCount;
        if (m_wBlinkCount >= kBlinkTicks) {
            if (m_nBlinkTimer != 0) killTimer(m_nBlinkTimer);
            m_nBlinkTimer = 0;
            m_wBlinkIndex = INVALID_WORD_INDEX;
            m_wBlinkCount = INVALID_WORD_INDEX;
        }
    }
    update();
}

// Translates Qt's timer ids, which change with every start, into the fixed ids OnTimer expects.
// The test against 0 keeps a stopped timer from matching.
void CDlgDownLoad::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_nBlinkTimer && m_nBlinkTimer != 0) return OnTimer(IDT_DOWNLOAD_BLINK);
    if (event->timerId() == m_nRefreshTimer && m_nRefreshTimer != 0) return OnTimer(IDT_DOWNLOAD_REFRESH);
    QDialog::timerEvent(event);
}

bool CDlgDownLoad::event(QEvent* e) {
    // The row sends this event directly rather than posting it, so the handler has finished before
    // the row goes on.
    if (e->type() == HallEventType(WM_DOWNLOAD_ITEM_STATE)) {
        OnDownLoadItemState(static_cast<CHallMessageEvent*>(e)->m_wParam);
        return true;
    }
    return QDialog::event(e);
}
