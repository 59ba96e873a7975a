/*
 * Runs the hall's frameless main window: its skin, header tabs, menus, tray icon, hot key, closing
 * and edge docking. OnCreate builds the parts, places the frame and leaves it hidden; afterwards
 * mouse events, menu choices and posted messages lead to the same small set of command methods.
 * Size and place depend on m_nViewMode and m_bMaximized, and after a change LayoutChildren puts
 * the inner view and buttons back in position. In tree mode moves and a timer are handed to
 * CFrameDock, whose answers are applied through PlaceFrame. The m_Links callbacks connect the
 * frame to the rest of the hall, and an empty one is skipped or replaced by a fallback.
 */
#include "hall/frame/QiyanFrame.h"

#include "common/AppConfig.h"
#include "hall/frame/AboutDlg.h"
#include "hall/login/DlgLoginRedo.h"
#include "hall/program/Globals.h"
#include "hall/program/HallResources.h"
#ifdef VELK_HAVE_HALL_TREE
#include "hall/tree/ServerItemView.h"
#endif
#include "kits/sharekit/ResData.h"
#include "kits/skinkit/DlgMessageBox.h"
#include "kits/skinkit/ImageHandle.h"
#include "kits/skinkit/MenuEx.h"
#include "kits/skinkit/SkinButton.h"
#include "kits/skinkit/SkinText.h"
#include "kits/skinkit/SkinWndObject.h"
#include "kits/skinkit/SkinTypes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimerEvent>
#include <QWindow>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kHeaderHeight = 100;
// Does double duty: the lowest y at which a press drags the frame, and the y at which
// LayoutChildren starts the inner view.
constexpr int kDragLimit = 99;
constexpr int kDoubleClickLimit = 31;
constexpr int kBorder = 4;
constexpr int kMinWidth = 1024;
constexpr int kMinHeight = 738;
constexpr int kTreeMinWidth = 284;
constexpr int kTreeMinHeight = 298;
constexpr char kProductName[] = "栖岩大厅";

// Tray notifications carry the mouse message like the shell's callback.
constexpr LPARAM kTrayLeftUp = 0x0202;
constexpr LPARAM kTrayRightUp = 0x0205;

constexpr int HTCLIENT = 1;
constexpr int HTLEFT = 10, HTRIGHT = 11, HTTOP = 12, HTTOPLEFT = 13, HTTOPRIGHT = 14;
constexpr int HTBOTTOM = 15, HTBOTTOMLEFT = 16, HTBOTTOMRIGHT = 17;

// A function-local static is built on first use and shared by all frames, so it can be set before
// a frame exists. While it is empty, RunPopup tracks the real menu.
CQiyanFrame::PopupTracker& Tracker() {
    static CQiyanFrame::PopupTracker tracker;
    return tracker;
}

std::function<bool()>& TrayProbe() {
    static std::function<bool()> probe;
    return probe;
}

// Has to be set before OnCreate, which calls it once; when it is empty the frame has no profile
// dialog and ShowUserSettings returns at once.
CQiyanFrame::UserSettingsMaker& SettingsMaker() {
    static CQiyanFrame::UserSettingsMaker maker;
    return maker;
}

// A COLORREF keeps red in its lowest byte, so the constants in this code read blue, green, red:
// 0x7B5C28 is red 0x28, green 0x5C, blue 0x7B.
QColor Colour(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

QString Gbk(const char* text) { return skin::FromGbk(text); }

QFont HeaderFont(int weight) {
    QFont font(Gbk("宋体"));
    font.setPixelSize(12);
    font.setWeight(weight >= 700 ? QFont::Bold : QFont::Normal);
    return font;
}

// Translates a HitTest code for startSystemResize. HTCLIENT gives the empty set, which
// mousePressEvent takes as "not on the border".
Qt::Edges EdgesOf(int hit) {
    switch (hit) {
    case HTLEFT: return Qt::LeftEdge;
    case HTRIGHT: return Qt::RightEdge;
    case HTTOP: return Qt::TopEdge;
    case HTBOTTOM: return Qt::BottomEdge;
    case HTTOPLEFT: return Qt::TopEdge | Qt::LeftEdge;
    case HTTOPRIGHT: return Qt::TopEdge | Qt::RightEdge;
    case HTBOTTOMLEFT: return Qt::BottomEdge | Qt::LeftEdge;
    case HTBOTTOMRIGHT: return Qt::BottomEdge | Qt::RightEdge;
    default: return {};
    }
}

Qt::CursorShape SizingCursor(int hit) {
    switch (hit) {
    case HTLEFT:
    case HTRIGHT: return Qt::SizeHorCursor;
    case HTTOP:
    case HTBOTTOM: return Qt::SizeVerCursor;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: return Qt::SizeFDiagCursor;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: return Qt::SizeBDiagCursor;
    // The plain arrow doubles as "no sizing here"; mouseMoveEvent compares against it before
    // choosing another cursor.
    default: return Qt::ArrowCursor;
    }
}

}  // namespace

CQiyanFrame::CQiyanFrame() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_PlazaViewItem(this) {
    for (int i = 0; i < 6; ++i) m_rcTabButton[i] = TabRect(i);
    // QRect built from two points includes both corners, hence the - 1: the photo covers x 10 to
    // 62 and y 35 to 87, 53 pixels each way.
    m_rcUserPhoto = QRect(QPoint(10, 35), QPoint(63 - 1, 88 - 1));
    // Without tracking, move events arrive only while a button is held, and the hover pictures and
    // border cursors would not follow the pointer.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowIcon(LoadHallIcon(128));
    // The first frame takes the global pointer, and the destructor clears it only if it still
    // points to that frame.
    if (g_pMainFrame == nullptr) g_pMainFrame = this;
}

// The popup menu was created without a parent, so it is freed here by hand. The tray icon may
// already be gone through OnClose; DeleteTrayIcon accepts that.
CQiyanFrame::~CQiyanFrame() {
    if (m_bHotKeyRegistered) g_GlobalUnits.UnregisterHotKey();
    FreePopupMenu();
    DeleteTrayIcon();
    if (g_pMainFrame == this) g_pMainFrame = nullptr;
}

void CQiyanFrame::SetFrameLinks(FrameLinks links) { m_Links = std::move(links); }
void CQiyanFrame::SetPopupTracker(PopupTracker tracker) { Tracker() = std::move(tracker); }
void CQiyanFrame::SetUserSettingsMaker(UserSettingsMaker maker) { SettingsMaker() = std::move(maker); }
void CQiyanFrame::SetTrayProbe(std::function<bool()> probe) { TrayProbe() = std::move(probe); }

QRect CQiyanFrame::TabRect(int index) {
    // Tabs are 67 pixels wide and start 101 apart: tab 0 covers x 290 to 356, tab 1 x 391 to 457,
    // which leaves a gap of 34 for the splitter.
    return QRect(QPoint(290 + 101 * index, 20), QPoint(357 + 101 * index - 1, 87 - 1));
}

const char* CQiyanFrame::TabKey(int index) {
    static const char* const keys[6] = {KEY_PLAZA_HOME, KEY_PLAZA_SHOP, KEY_PLAZA_BBS, KEY_PLAZA_LIBRARY, KEY_PLAZA_FENWOLD, KEY_PLAZA_HELP};
    // An index out of range gives an empty key instead of reading past the table.
    return index >= 0 && index < 6 ? keys[index] : "";
}

QRect CQiyanFrame::CenteredNormalRect(const QRect& work) {
    // Centred in the work area where it lies: a task bar on the left or top moves its origin.
    const int left = (work.width() - kMinWidth) / 2, top = (work.height() - kMinHeight) / 2;
    // The far edges are computed and subtracted so that rounding cancels out. A 1920 x 1040 area
    // gives left 448, right 1472, top 151, bottom 889, which is 1024 x 738 again.
    const int right = (work.width() + kMinWidth) / 2, bottom = (work.height() + kMinHeight) / 2;
    return QRect(work.left() + left, work.top() + top, right - left, bottom - top);
}

QRect CQiyanFrame::GetWorkArea() const {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, kMinWidth, kMinHeight);
}

bool CQiyanFrame::OnCreate() {
    // Makes the first MaximizeToWorkArea leave m_rcNormal alone; otherwise the geometry the new
    // window happens to have could replace the centred rectangle computed below.
    m_bSkipNormalRect = true;
    setWindowTitle(Gbk(kProductName));
    m_PlazaViewItem.OnInitDialog();
    if (SettingsMaker()) m_pUserInfoSetDlg = SettingsMaker()(*this);
    if (m_pUserInfoSetDlg != nullptr && m_pUserInfoSetDlg->GetDialog() != nullptr) m_pUserInfoSetDlg->GetDialog()->hide();
    m_pAboutDlg = new CAboutDlg(this);
    m_pAboutDlg->OnInitDialog();
    m_pAboutDlg->hide();
    RegisterHotKey(g_GlobalOption.m_wHotKey);
    g_GlobalUnits.SetLoggedIn(false);
    // Buttons exist only after LoadSkin, so it runs before the first layout. Without a loaded pack
    // their pointers stay unset, which is why later code tests them for null.
    if (g_GlobalUnits.m_pResData != nullptr && g_GlobalUnits.m_pResData->IsLoaded()) LoadSkin();
    // Must come before MaximizeToWorkArea, because this is the rectangle RestoreNormalSize goes
    // back to.
    m_rcNormal = CenteredNormalRect(GetWorkArea());
    ApplyMinimumSize();
    if (QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr) {
        // A display setting change: the frame covers the new work area; the maximized flag stays.
        connect(screen, &QScreen::availableGeometryChanged, this, [this](const QRect& work) {
            // The size limits go first: the old maximum is the old work area and would clamp the
            // frame when the new area is larger.
            ApplyMinimumSize();
            PlaceFrame(work);
            LayoutChildren();
        });
    }
    AddTrayIcon();
    MaximizeToWorkArea();
    hide();
    return true;
}

void CQiyanFrame::LoadPng(CPngImage& image, const char* name) {
    // Reads through m_pResData without testing it, so the caller must have checked the pack, as
    // OnCreate does before LoadSkin. When an entry gives no bytes the image is left as it was.
    unsigned long size = 0;
    const unsigned char* bytes = g_GlobalUnits.m_pResData->ReadData(name, size);
    if (bytes != nullptr) image.LoadImage(bytes, static_cast<long>(size));
}

void CQiyanFrame::LoadBmp(CSkinImage& image, const char* name) {
    unsigned long size = 0;
    const unsigned char* bytes = g_GlobalUnits.m_pResData->ReadData(name, size);
    if (bytes != nullptr) image.SetLoadInfo(bytes, static_cast<long>(size), true);
}

void CQiyanFrame::SetButtonFace(WORD id, CSkinImage& image) {
    CSkinButton* button = Button(id);
    // The button takes the size of its new face. A caller that changes faces later has to lay out
    // again, since the row in the header is placed by button widths.
    if (button != nullptr && image.IsSetLoadInfo()) {
        button->SetButtonImage(image, false);
        button->resize(button->GetFrameSize());
    }
}

void CQiyanFrame::SetButtonFace(WORD id, const char* name) {
    unsigned long size = 0;
    const unsigned char* bytes = g_GlobalUnits.m_pResData->ReadData(name, size);
    CSkinButton* button = Button(id);
    if (bytes != nullptr && button != nullptr) {
        button->SetButtonImage(bytes, static_cast<long>(size), false);
        button->resize(button->GetFrameSize());
    }
}

// Meant to run once, as each run creates six new buttons. The bitmaps loaded here are kept as
// members because paintEvent and later face changes use them.
void CQiyanFrame::LoadSkin() {
    m_bSkinLoaded = true;
    CSkinButton** buttons[6] = {&m_btMinimize, &m_btMaximize, &m_btClose, &m_btTreeOnly, &m_btWebOnly, &m_btUserMenu};
    for (int i = 0; i < 6; ++i) {
        auto* button = new CSkinButton(this);
        // The array order and the command numbers must agree: IDC_BT_FRAME_MIN + i has to be the
        // id of the i-th button, both for the switch below and for Button().
        button->setObjectName(QString::number(IDC_BT_FRAME_MIN + i));
        button->setFocusPolicy(Qt::NoFocus);
        const WORD id = static_cast<WORD>(IDC_BT_FRAME_MIN + i);
        connect(button, &QPushButton::clicked, this, [this, id] {
            switch (id) {
            case IDC_BT_FRAME_MIN: showMinimized(); break;
            case IDC_BT_FRAME_MAX: ToggleMaximize(); break;
            // Without an exitHall link the close is queued, so that the click handler has returned
            // before closeEvent can open its question box.
            case IDC_BT_FRAME_CLOSE:
                if (m_Links.exitHall) m_Links.exitHall();
                else QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
                break;
            case IDC_BT_TREE_ONLY: ToggleTreeOnlyMode(); break;
            case IDC_BT_WEB_ONLY: ToggleWebOnlyMode(); break;
            case IDC_BT_USER_MENU: OnBtnUserMenu(); break;
            default: break;
            }
        });
        button->show();
        *buttons[i] = button;
    }
    // The service tree's hover and selection colours; skinned buttons and windows take the
    // hall's two frame colours.
#ifdef VELK_HAVE_HALL_TREE
    if (CServerItemView* tree = m_PlazaViewItem.GetServerItemView()) tree->SetItemColor(0xEDF3F8, 0xFCF6EF);
#endif
    CSkinButton::m_SkinAttribute.SetFrameColor(0xF4ECE1, 0xE7D1C2);
    CSkinWndObject::m_SkinAttribute.SetFrameColor(0xF4ECE1, 0xE7D1C2);
    LoadPng(m_ImageLogo, "Frame\\SKIN_WND_LEFT.png");
    LoadPng(m_ImageTopL, "Frame\\FRAME_BG_TOPL.png");
    LoadBmp(m_ImageTopM, "Frame\\FRAME_BG_TOPM.bmp");
    LoadPng(m_ImageTopR, "Frame\\FRAME_BG_TOPR.png");
    LoadBmp(m_ImageMiddleL, "Frame\\FRAME_BG_MIDDLEL.bmp");
    LoadBmp(m_ImageMiddleR, "Frame\\FRAME_BG_MIDDLER.bmp");
    LoadPng(m_ImageBottomL, "Frame\\FRAME_BG_BOTTOML.png");
    LoadBmp(m_ImageBottomM, "Frame\\FRAME_BG_BOTTOMM.bmp");
    LoadPng(m_ImageBottomR, "Frame\\FRAME_BG_BOTTOMR.png");
    LoadPng(m_ImageCapL, "Frame\\FRAME_BG_ML_TOP.png");
    LoadPng(m_ImageCapR, "Frame\\FRAME_BG_MR_TOP.png");
    LoadPng(m_ImageSpliter, "Frame\\TopBtnSpliter.png");
    // Index 0 is the normal picture and index 1 the hover one, whose name has an extra 1: tab 2
    // loads FRAME_BT_BUTTON_2.png and FRAME_BT_BUTTON_21.png. Slot 6 below holds the photo border
    // in the same two states.
    for (int n = 1; n <= 6; ++n) {
        char name[64];
        std::snprintf(name, sizeof(name), "Frame\\FRAME_BT_BUTTON_%d.png", n);
        LoadPng(m_ImageTab[n - 1][0], name);
        std::snprintf(name, sizeof(name), "Frame\\FRAME_BT_BUTTON_%d1.png", n);
        LoadPng(m_ImageTab[n - 1][1], name);
    }
    LoadPng(m_ImageTab[6][0], "Frame\\header_photo.png");
    LoadPng(m_ImageTab[6][1], "Frame\\header_photo_hov.png");
    LoadBmp(m_ImageLeftArrow, "Frame\\ImageLeftArrowBtn.bmp");
    LoadBmp(m_ImageRightArrow, "Frame\\ImageRightArrowBtn.bmp");
    LoadBmp(m_ImageMax, "Frame\\FRAME_MAX.bmp");
    LoadBmp(m_ImageRestore, "Frame\\FRAME_RESORE.bmp");
    SetButtonFace(IDC_BT_USER_MENU, "Frame\\btnAbout.bmp");
    SetButtonFace(IDC_BT_FRAME_MIN, "Frame\\FRAME_MIN.bmp");
    // The frame starts out covering the work area, so this button first offers the way back.
    SetButtonFace(IDC_BT_FRAME_MAX, m_ImageRestore);
    SetButtonFace(IDC_BT_FRAME_CLOSE, "Frame\\FRAME_CLOSE.bmp");
    SetButtonFace(IDC_BT_TREE_ONLY, m_ImageLeftArrow);
    SetButtonFace(IDC_BT_WEB_ONLY, m_ImageRightArrow);
}

// Gives null for an unknown id and for a button LoadSkin has not made yet; SetButtonFace relies on
// that.
CSkinButton* CQiyanFrame::Button(WORD id) const {
    switch (id) {
    case IDC_BT_FRAME_MIN: return m_btMinimize;
    case IDC_BT_FRAME_MAX: return m_btMaximize;
    case IDC_BT_FRAME_CLOSE: return m_btClose;
    case IDC_BT_TREE_ONLY: return m_btTreeOnly;
    case IDC_BT_WEB_ONLY: return m_btWebOnly;
    case IDC_BT_USER_MENU: return m_btUserMenu;
    default: return nullptr;
    }
}

void CQiyanFrame::BringToFront() {
    // What the user last worked in: a box over everything, the frame of a session, or the
    // login dialog while nobody is logged in.
    QWidget* target = QApplication::activeModalWidget();
    if (target == nullptr && (g_GlobalUnits.IsLoggedIn() || isVisible())) {
        ShowNormalForeground();
        return;
    }
    // Reached with no modal box, nobody logged in and the frame hidden: the login window is then
    // the one candidate, and only when it is visible.
    if (target == nullptr) {
        CDlgLoginRedo* login = m_PlazaViewItem.GetLoginDialog();
        QWidget* window = login != nullptr && login->HasWindow() ? login->GetWindow() : nullptr;
        if (window != nullptr && window->isVisible()) target = window;
    }
    if (target == nullptr) return;
    // Raising does not bring back a minimized window, so it is restored first.
    if (target->isMinimized()) target->showNormal();
    target->raise();
    target->activateWindow();
    if (QWindow* handle = target->windowHandle()) handle->requestActivate();
}

// ---- size and place -------------------------------------------------------------------------

bool CQiyanFrame::MaximizeToWorkArea() {
    // Saves the current geometry for a later restore, then covers the work area. A second call
    // changes nothing, which keeps the full-size rectangle from being saved as the normal one.
    if (m_bMaximized) return true;
    if (m_bSkinLoaded) SetButtonFace(IDC_BT_FRAME_MAX, m_ImageRestore);
    const QRect work = GetWorkArea();
    // The flag holds for one call and protects an m_rcNormal that was computed rather than taken
    // from the window. Otherwise the geometry is saved only if the frame is smaller than the work
    // area in at least one direction, so that restoring makes a visible difference.
    if (m_bSkipNormalRect) {
        m_bSkipNormalRect = false;
    } else if (width() < work.width() || height() < work.height()) {
        m_rcNormal = geometry();
    }
    m_bMaximized = true;
    PlaceFrame(work);
    LayoutChildren();
    return true;
}

bool CQiyanFrame::RestoreNormalSize() {
    // A frame that is not maximized keeps its place; m_rcNormal may be out of date at that point.
    if (!m_bMaximized) return true;
    if (m_bSkinLoaded) SetButtonFace(IDC_BT_FRAME_MAX, m_ImageMax);
    m_bMaximized = false;
    PlaceFrame(m_rcNormal);
    LayoutChildren();
    return true;
}

void CQiyanFrame::ToggleMaximize() {
    if (m_bMaximized) RestoreNormalSize();
    else MaximizeToWorkArea();
}

int CQiyanFrame::HitTest(const QPoint& p, const QSize& size) {
    const int x = p.x(), y = p.y(), w = size.width(), h = size.height();
    // Sides are tested before top and bottom, so the corners belong to them. The lower right
    // corner reaches higher than the lower left: in a 1024 x 738 frame y = 729 is already a corner
    // at x = 1020, but still the plain left edge at x = 0.
    if (x <= kBorder) return y <= kBorder ? HTTOPLEFT : (y < h - kBorder ? HTLEFT : HTBOTTOMLEFT);
    if (x >= w - kBorder) return y <= kBorder ? HTTOPRIGHT : (y < h - 9 ? HTRIGHT : HTBOTTOMRIGHT);
    if (y <= kBorder) return HTTOP;
    if (y >= h - kBorder) return HTBOTTOM;
    return HTCLIENT;
}

void CQiyanFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Remembered only in the normal state, so that changeEvent can put the frame back where it was
    // when the system maximizes it.
    if (windowState() == Qt::WindowNoState) m_LastGeometry = geometry();
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, width() + 1, height() + 1), 4.5, 4.5);
    // The window has no system border, so its rounded corners come from this mask, which must be
    // rebuilt for each new size.
    setMask(QRegion(path.toFillPolygon().toPolygon()));
    LayoutChildren();
}

void CQiyanFrame::LayoutChildren() {
    const int w = width(), h = height();
    // The rooms the strip shows later take this rectangle too.
    if (m_Links.setViewItemRect) m_Links.setViewItemRect(9, kDragLimit, std::max(0, w - 18), std::max(0, h - 139));
    // The view leaves 9 pixels at each side, 99 above and 40 below: a 1024 x 738 frame gives it
    // 1006 x 599. The lower bound of 0 covers a frame smaller than these margins.
    m_PlazaViewItem.setGeometry(9, kDragLimit, std::max(0, w - 18), std::max(0, h - 139));
    int x = w;
    // Placed from the right edge inwards, so close is outermost. A null button takes no room.
    for (CSkinButton* button : {m_btClose, m_btMaximize, m_btMinimize, m_btUserMenu}) {
        if (button == nullptr) continue;
        x -= button->width();
        button->move(x, 0);
    }
    RepositionArrowButtons();
    update();
}

void CQiyanFrame::RepositionArrowButtons() {
    if (m_btTreeOnly == nullptr || m_btWebOnly == nullptr) return;
    const QSize size = m_btTreeOnly->size();
    // Without links the tree is taken to end at 9 + 266 = 275 and the bar to start there too, so
    // the two arrows sit 3 pixels either side of that line.
    const int treeRight = m_Links.treeRight ? m_Links.treeRight() : 9 + 266;
    const int barLeft = m_Links.controlBarLeft ? m_Links.controlBarLeft() : treeRight;
    const int y = height() - size.height() - 11;
    m_btTreeOnly->move(treeRight - size.width() - 3, y);
    m_btWebOnly->move(barLeft + 3, y);
}

void CQiyanFrame::InvalidateUserInfo() {
    // Covers the photo and both text lines beside it, so new user data does not repaint the whole
    // frame.
    update(QRect(QPoint(10, 35), QPoint(333 - 1, 88 - 1)));
}

void CQiyanFrame::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    m_LastPos = pos();
    if (windowState() == Qt::WindowNoState) m_LastGeometry = geometry();
}

// ---- painting -------------------------------------------------------------------------------

void CQiyanFrame::DrawOutlinedText(QPainter* dc, const char* text, COLORREF textColour, COLORREF outlineColour, int x, int y) {
    const QString s = Gbk(text);
    const QFontMetrics metrics(dc->font());
    const int base = metrics.ascent();
    static const int offsets[8][2] = {{1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}};
    dc->setPen(Colour(outlineColour));
    // The text is drawn once at each of the eight neighbouring pixels in the outline colour, then
    // once in the middle on top, which leaves a rim one pixel wide.
    for (const auto& o : offsets) dc->drawText(x + o[0], y + o[1] + base, s);
    dc->setPen(Colour(textColour));
    dc->drawText(x, y + base, s);
}

void CQiyanFrame::paintEvent(QPaintEvent*) {
    const int W = width(), H = height();
    // Everything is drawn into a buffer and copied in one go, so the overlapping layers do not
    // flicker. The white fill shows wherever a skin picture is not loaded.
    QImage buffer(std::max(1, W), std::max(1, H), QImage::Format_ARGB32_Premultiplied);
    buffer.fill(Qt::white);
    {
        QPainter dc(&buffer);
        CImageHandle top(&m_ImageTopM), left(&m_ImageMiddleL), right(&m_ImageMiddleR), bottom(&m_ImageBottomM);
        // The strip starts behind the left piece yet is drawn W wide, so it runs past the right
        // edge. The corner pieces have to be drawn after it to cover its ends.
        if (m_ImageTopM.IsLoaded()) m_ImageTopM.StretchBlt(&dc, m_ImageTopL.GetWidth(), 0, W, m_ImageTopM.GetHeight());
        m_ImageTopR.DrawImage(&dc, W - m_ImageTopR.GetWidth(), 0);
        m_ImageTopL.DrawImage(&dc, 0, 0);
        m_ImageCapL.DrawImage(&dc, 0, m_ImageTopL.GetHeight());
        if (m_ImageMiddleL.IsLoaded())
            m_ImageMiddleL.StretchBlt(&dc, 0, m_ImageTopL.GetHeight() + m_ImageCapL.GetHeight(), m_ImageMiddleL.GetWidth(), H - m_ImageBottomL.GetHeight());
        // The side strips likewise reach down into the bottom corners, so the bottom pieces are
        // drawn after them.
        const int rightX = W - m_ImageMiddleR.GetWidth();
        m_ImageCapR.DrawImage(&dc, rightX, m_ImageTopR.GetHeight());
        if (m_ImageMiddleR.IsLoaded())
            m_ImageMiddleR.StretchBlt(&dc, rightX, m_ImageTopR.GetHeight() + m_ImageCapR.GetHeight(), m_ImageMiddleR.GetWidth(), H - m_ImageBottomR.GetHeight());
        m_ImageBottomL.DrawImage(&dc, 0, H - m_ImageBottomL.GetHeight());
        if (m_ImageBottomM.IsLoaded())
            m_ImageBottomM.StretchBlt(&dc, m_ImageBottomL.GetWidth(), H - m_ImageBottomM.GetHeight(), W - m_ImageBottomR.GetWidth(), m_ImageBottomM.GetHeight());
        m_ImageBottomR.DrawImage(&dc, W - m_ImageBottomR.GetWidth(), H - m_ImageBottomR.GetHeight());

        m_ImageLogo.DrawImage(&dc, 4, 5);
        dc.setFont(HeaderFont(700));
        DrawOutlinedText(&dc, kProductName, 0x7B5C28, 0xF0DFCB, 38, 9);
        // A frame in tree mode is too narrow for the tabs; the mouse handlers skip them under the
        // same condition, and the checks must stay in step.
        if (m_nViewMode != VIEW_MODE_TREE) {
            for (int i = 0; i < 6; ++i) {
                m_ImageTab[i][m_bHover[i] ? 1 : 0].DrawImage(&dc, m_rcTabButton[i].left(), m_rcTabButton[i].top());
                // Five splitters between six tabs; the first one is at x = 356 + 1 + 16 = 373.
                if (i < 5) m_ImageSpliter.DrawImage(&dc, m_rcTabButton[i].right() + 1 + 16, 0);
            }
        }
        m_ImageTab[6][m_bHover[6] ? 1 : 0].DrawImage(&dc, 10, 35);
        if (IFacekitRes* face = g_GlobalUnits.GetFacekitRes(); face != nullptr) face->DrawFace(&dc, 12, 37, g_GlobalUnits.m_UserData.wFaceID);

        const tagHallUserData& user = g_GlobalUnits.m_UserData;
        // Until a nickname is set the account name stands in for it.
        const char* name = user.szNickName[0] != '\0' ? user.szNickName : user.szAccount;
        const int photoRight = m_rcUserPhoto.right() + 1, photoTop = m_rcUserPhoto.top();
        // With the photo ending at x = 63 the name gets x 73 to 279 and y 44 to 61. The signature
        // line below is derived from it and gets y 65 to 81.
        const QRect nameRect(QPoint(photoRight + 10, photoTop + 9), QPoint(photoRight + 217 - 1, photoTop + 27 - 1));
        dc.setPen(Qt::white);
        dc.drawText(nameRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    dc.fontMetrics().elidedText(skin::FromGbk(name, static_cast<qsizetype>(strnlen(name, sizeof(user.szNickName)))), Qt::ElideRight, nameRect.width()));
        const QRect signRect(QPoint(photoRight + 10, nameRect.bottom() + 1 + 3), QPoint(photoRight + 217 - 1, nameRect.bottom() + 1 + 20 - 1));
        dc.setFont(HeaderFont(400));
        dc.setPen(Colour(0xFEF1E1));
        // strnlen stops at the end of the array, so a signature that fills it without a terminator
        // is not read beyond it. Text too wide for the line ends in dots.
        dc.drawText(signRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    dc.fontMetrics().elidedText(skin::FromGbk(user.szSignature, static_cast<qsizetype>(strnlen(user.szSignature, sizeof(user.szSignature)))), Qt::ElideRight, signRect.width()));
    }
    QPainter out(this);
    out.drawImage(0, 0, buffer);
}

// ---- header mouse ---------------------------------------------------------------------------

void CQiyanFrame::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = event->position().toPoint();
    // The border comes first and ends the handler, since the photo, tabs and header must not take
    // a press meant for sizing. A maximized frame can be neither sized nor dragged.
    if (!m_bMaximized) {
        const Qt::Edges edges = EdgesOf(HitTest(p, size()));
        if (edges != Qt::Edges{}) {
            if (windowHandle() != nullptr) windowHandle()->startSystemResize(edges);
            return;
        }
    }
    // No drag starts on the photo or a tab: a system move takes over the mouse, and
    // mouseReleaseEvent would not get the click.
    if (m_rcUserPhoto.contains(p)) return;
    if (m_nViewMode != VIEW_MODE_TREE)
        for (const QRect& tab : m_rcTabButton)
            if (tab.contains(p)) return;
    if (!m_bMaximized && p.y() <= kDragLimit && windowHandle() != nullptr) windowHandle()->startSystemMove();
}

void CQiyanFrame::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    // A click acts on release, and only the release position counts; where the button went down is
    // not remembered.
    const QPoint p = event->position().toPoint();
    if (m_nViewMode != VIEW_MODE_TREE) {
        for (int i = 0; i < 6; ++i) {
            if (m_rcTabButton[i].contains(p)) {
                OpenTab(i);
                break;
            }
        }
    }
    if (m_rcUserPhoto.contains(p)) ShowUserSettings();
}

void CQiyanFrame::mouseDoubleClickEvent(QMouseEvent* event) {
    QWidget::mouseDoubleClickEvent(event);
    // The limit of 31 keeps double clicks on the tabs' lower part and the photo from changing the
    // frame's size.
    if (event->button() == Qt::LeftButton && event->position().toPoint().y() <= kDoubleClickLimit) ToggleMaximize();
}

void CQiyanFrame::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    bool overAny = false;
    // Indexes 0 to 5 are the tabs and 6 is the photo, matching m_bHover and m_ImageTab. An area is
    // repainted only when the pointer enters or leaves it.
    for (int i = 0; i < 7; ++i) {
        if (i < 6 && m_nViewMode == VIEW_MODE_TREE) continue;
        const QRect area = i < 6 ? m_rcTabButton[i] : m_rcUserPhoto;
        const bool inside = area.contains(p);
        overAny = overAny || inside;
        if (inside != m_bHover[i]) {
            m_bHover[i] = inside;
            update(area);
        }
    }
    // The resize border shows which way it sizes the frame (none while maximized).
    const Qt::CursorShape sizing = m_bMaximized ? Qt::ArrowCursor : SizingCursor(HitTest(p, size()));
    // Sizing wins over the hand, and the hand over the default cursor.
    if (sizing != Qt::ArrowCursor) setCursor(sizing);
    else if (overAny) setCursor(Qt::PointingHandCursor);
    else unsetCursor();
    QWidget::mouseMoveEvent(event);
}

// ---- commands, tabs, menus ------------------------------------------------------------------

void CQiyanFrame::OpenTab(int index) {
    // The address is read from the configuration at each click, so a changed file takes effect
    // without a restart. It is cut to 259 bytes; an empty address is still passed on.
    const std::string url = ReadIniString(GetAppConfigPath(), SECTION_PLAZA, TabKey(index));
    const std::string cut = url.substr(0, std::min<std::size_t>(url.size(), 259));
    if (m_Links.navigateWebPage) m_Links.navigateWebPage(cut, 1);
}
void CQiyanFrame::OpenHomeTab() { OpenTab(0); }
void CQiyanFrame::OpenShopTab() { OpenTab(1); }
void CQiyanFrame::OpenBBSTab() { OpenTab(2); }
void CQiyanFrame::OpenLibraryTab() { OpenTab(3); }
void CQiyanFrame::OpenFenwoldTab() { OpenTab(4); }
void CQiyanFrame::OpenHelpTab() { OpenTab(5); }

void CQiyanFrame::ShowUserSettings() {
    QDialog* dialog = m_pUserInfoSetDlg != nullptr ? m_pUserInfoSetDlg->GetDialog() : nullptr;
    if (dialog == nullptr) return;
    // An open dialog keeps the place the user gave it; it is centred on the frame only when it
    // comes up from hidden, then raised in both cases.
    if (!dialog->isVisible()) {
        dialog->move(frameGeometry().center() - dialog->rect().center());
        dialog->show();
        dialog->activateWindow();
    }
    dialog->raise();
    if (QWindow* window = dialog->windowHandle()) window->requestActivate();
}

// Gives the menu captions for BuildPopupMenu. A new command needs an entry here, in one of the
// item lists and in OnCommand.
const char* CQiyanFrame::CommandText(UINT id) {
    switch (id) {
    case IDM_SWITCH_ACCOUNT: return "切换账号";
    case IDM_ABOUT: return "关于我们";
    case IDM_EXIT: return "退出系统";
    case IDM_SHOW_HALL: return "显示大厅";
    case IDM_USER_SETTINGS: return "用户设置";
    default: return "";
    }
}

std::vector<UINT> CQiyanFrame::UserMenuItems() {
    // A 0 stands for a separator, so no command may use that id; RunPopup also reads 0 as "nothing
    // chosen".
    return {IDM_USER_SETTINGS, IDM_SWITCH_ACCOUNT, IDM_ABOUT, 0, IDM_EXIT};
}

std::vector<UINT> CQiyanFrame::TrayMenuItems(bool loggedIn) {
    // While nobody is logged in the tray offers just the way out, as the other commands need a
    // session or the frame.
    if (!loggedIn) return {IDM_EXIT};
    return {IDM_SHOW_HALL, IDM_USER_SETTINGS, IDM_SWITCH_ACCOUNT, IDM_ABOUT, 0, IDM_EXIT};
}

void CQiyanFrame::FreePopupMenu() {
    if (m_pPopupMenu == nullptr) return;
    m_pPopupMenu->DestroyMenu();
    delete m_pPopupMenu;
    m_pPopupMenu = nullptr;
}

CMenuEx* CQiyanFrame::BuildPopupMenu(const std::vector<UINT>& items) {
    // Frees the previous menu first, so at most one exists and a pointer returned earlier is no
    // longer valid after this call.
    FreePopupMenu();
    // The user-menu resource's one popup, or a bare popup when the program registered none.
    auto* menu = new CMenuEx(nullptr);
    CMenuEx loaded;
    // The resource menu is a local that supplies nothing but its title; the items come from the
    // list.
    if (loaded.LoadMenu(IDR_USER_MENU) && loaded.GetSubMenu(0) != nullptr) menu->setTitle(loaded.GetSubMenu(0)->title());
    menu->SetBackgroundColor(0xFEFFFE);
    menu->SetLeftColor(0xEEEDE8);
    menu->SetSelectedFillColor(0xD5953C);
    menu->SetSelectedBroderColor(0x989EA3);
    menu->SetTextSelectedColor(0xFFFFFF);
    for (UINT id : items) {
        if (id == 0) menu->AppendMenu(MF_SEPARATOR);
        else menu->AppendMenu(MF_STRING, id, CommandText(id));
    }
    m_pPopupMenu = menu;
    return menu;
}

void CQiyanFrame::RunPopup(const std::vector<UINT>& items, const QPoint& at) {
    CMenuEx* menu = BuildPopupMenu(items);
    // The menu is not freed after the choice but stays in m_pPopupMenu until the next popup or the
    // destructor.
    const UINT chosen = Tracker() ? Tracker()(*menu, at) : menu->TrackPopupMenu(TPM_RIGHTBUTTON, at.x(), at.y(), this);
    if (chosen != 0) OnCommand(chosen, 0);
}

void CQiyanFrame::OnBtnUserMenu() {
    // Opens under the button's lower left corner, or at the frame's own corner when the skin made
    // no button.
    const QPoint at = m_btUserMenu != nullptr ? m_btUserMenu->mapToGlobal(QPoint(0, m_btUserMenu->height())) : mapToGlobal(QPoint(0, 0));
    RunPopup(UserMenuItems(), at);
}

void CQiyanFrame::ShowNormalForeground() {
    showNormal();
    raise();
    activateWindow();
    if (QWindow* handle = windowHandle()) handle->requestActivate();
}

bool CQiyanFrame::HasTray() const {
    // A probe that has been set decides alone, even when the icon exists.
    if (TrayProbe()) return TrayProbe()();
    return m_pTrayIcon != nullptr && QSystemTrayIcon::isSystemTrayAvailable();
}

bool CQiyanFrame::OnCommand(WPARAM wParam, LPARAM) {
    // Only the low 16 bits are the command, as in a Windows command message, where the high part
    // carries a notification code.
    switch (static_cast<WORD>(wParam)) {
    case IDM_SWITCH_ACCOUNT: OnSwitchAccount(); return true;
    case IDM_ABOUT:
        if (m_pAboutDlg != nullptr && !m_pAboutDlg->isVisible()) {
            m_pAboutDlg->show();
            m_pAboutDlg->activateWindow();
            m_pAboutDlg->raise();
        }
        return true;
    // Queued, so the menu call that led here has finished before the window closes and its
    // question box can appear.
    case IDM_EXIT: QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection); return true;
    case IDM_SHOW_HALL: ShowNormalForeground(); return true;
    case IDM_USER_SETTINGS: ShowUserSettings(); return true;
    default: return false;
    }
}

LRESULT CQiyanFrame::OnTrayNotify(WPARAM, LPARAM lParam) {
    if (lParam == kTrayLeftUp) {
        // A left click before login does nothing: the frame has no session to show yet.
        if (g_GlobalUnits.IsLoggedIn()) ShowNormalForeground();
    } else if (lParam == kTrayRightUp) {
        activateWindow();
        RunPopup(TrayMenuItems(g_GlobalUnits.IsLoggedIn()), QCursor::pos() + QPoint(1, 1));
    }
    return 0;
}

LRESULT CQiyanFrame::OnHotKey(WPARAM id, LPARAM) {
    // Other hot keys are ignored. The key is a toggle: a frame in view is put away, one that is
    // hidden or minimized comes back.
    if (id != IDH_SHOW_HALL) return 0;
    // A frame minimized to the task bar counts as put away: the key brings it back.
    if (isVisible() && !isMinimized()) {
        showMinimized();
        // Hidden only when a tray icon can bring the frame back; otherwise it stays minimized on
        // the task bar.
        if (HasTray()) hide();
    } else {
        ShowNormalForeground();
    }
    return 0;
}

bool CQiyanFrame::RegisterHotKey(WORD hotKey) {
    // A system-wide key needs X11; other sessions go without it (logged).
    m_bHotKeyRegistered = g_GlobalUnits.RegisterHotKey(this, IDH_SHOW_HALL, hotKey);
    return m_bHotKeyRegistered;
}

// ---- tray and close -------------------------------------------------------------------------

void CQiyanFrame::AddTrayIcon() {
    if (m_pTrayIcon != nullptr) return;
    m_pTrayIcon = std::make_unique<QSystemTrayIcon>(windowIcon());
    m_pTrayIcon->setToolTip(Gbk(kProductName));
    connect(m_pTrayIcon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // The click is posted instead of handled at once, so the menu, and whatever is chosen in
        // it, runs from event() and not inside the icon's own signal.
        if (reason == QSystemTrayIcon::Trigger) PostHallMessage(this, WM_TRAY_NOTIFY, 0, kTrayLeftUp);
        else if (reason == QSystemTrayIcon::Context) PostHallMessage(this, WM_TRAY_NOTIFY, 0, kTrayRightUp);
    });
    m_pTrayIcon->show();
}

void CQiyanFrame::DeleteTrayIcon() {
    if (m_pTrayIcon == nullptr) return;
    m_pTrayIcon->hide();
    m_pTrayIcon.reset();
}

// Returns false when the user declines, and nothing has been shut down by then. Without a session
// there is nothing to ask or save, and just the icon is removed.
bool CQiyanFrame::OnClose() {
    if (g_GlobalUnits.IsLoggedIn()) {
        if (!m_bSkipCloseConfirm) {
            // The question is worded differently while programs are still connected to the pipe,
            // to warn that they are open.
            INamedPipeServerEngine* pipe = PipeServer();
            const char* question = pipe != nullptr && pipe->GetClientCount() > 0 ? "还有应用程序没有关闭，您确实要关闭栖岩大厅吗？"
                                                                                  : "您确实要关闭栖岩大厅吗？";
            if (CGlobalUnits::ShowMessageBox(question, kProductName, 0x124, 0, 0, this) != IDYES) return false;
        }
        // The session is ended before the pipe and the views are closed, and the options are saved
        // last. As no step here can be taken back, they all follow the question.
        if (g_pLogonServiceRequest != nullptr) g_pLogonServiceRequest->Logout();
        m_bExitHeartbeat = true;
        if (INamedPipeServerEngine* pipe = PipeServer(); pipe != nullptr) pipe->Stop();
        if (m_Links.closeAllViewItem) m_Links.closeAllViewItem();
        g_GlobalOption.SaveOptions();
    }
    DeleteTrayIcon();
    return true;
}

void CQiyanFrame::closeEvent(QCloseEvent* event) {
    if (!OnClose()) {
        // Ignoring the event keeps the window and the program running.
        event->ignore();
        return;
    }
    g_GlobalAttemper.HideStatus(nullptr);
    event->accept();
    // Ends the event loop explicitly, whatever other windows are still open.
    QApplication::quit();
}

void CQiyanFrame::OnSwitchAccount() {
    if (!g_GlobalUnits.IsLoggedIn()) return;
    INamedPipeServerEngine* pipe = PipeServer();
    // Connected programs block the switch altogether, whereas OnClose merely warns about them.
    if (pipe != nullptr && pipe->GetClientCount() > 0) {
        CGlobalUnits::ShowMessageBox("您还有打开的应用程序没有关闭！\n为了确保您的数据安全，请切换账号前关闭所有打开的应用程序！", kProductName, 0x40, 0, 0, this);
        return;
    }
    if (CGlobalUnits::ShowMessageBox("确实要注销当前用户，切换用户帐号吗？ ", kProductName, 0x124, 0, 0, this) != IDYES) return;
    if (g_pLogonServiceRequest != nullptr) g_pLogonServiceRequest->Logout();
    if (pipe != nullptr) pipe->Stop();
    if (m_Links.closeAllViewItem) m_Links.closeAllViewItem();
    // The tree and the user record are cleared so that the next account does not start with the
    // last one's services, name or face.
    m_PlazaViewItem.EmptyServiceTree();
    std::memset(&g_GlobalUnits.m_UserData, 0, sizeof(g_GlobalUnits.m_UserData));
    // Goes through the toggles instead of setting the mode directly, so that the arrow faces, size
    // limits, dock timer and topmost state are put back as well.
    if (m_nViewMode == VIEW_MODE_TREE) ToggleTreeOnlyMode();
    else if (m_nViewMode == VIEW_MODE_WEB) ToggleWebOnlyMode();
    // Computed after the mode change, and protected by m_bSkipNormalRect below, so the next
    // session restores to the centred default and not to the last user's place.
    m_rcNormal = CenteredNormalRect(GetWorkArea());
    g_GlobalUnits.SetLoggedIn(false);
    g_nDockSide = DOCK_NONE;
    m_bSkipNormalRect = true;
    hide();
    // The flag keeps the login dialog from logging straight back into the same account.
    m_PlazaViewItem.SetReloginFlag();
    if (m_Links.showLoginDialog) m_Links.showLoginDialog();
    else m_PlazaViewItem.ShowLoginDialog();
    m_bSkipCloseConfirm = true;
    // The user asked for another account, so automatic login is switched off in the options.
    g_GlobalOption.m_bAutoLogin = 0;
}

// ---- view modes and docking -----------------------------------------------------------------

void CQiyanFrame::PlaceFrame(const QRect& r) {
    // Placements of our own are no moving steps of a drag.
    const bool nested = m_bSettingGeometry;
    m_bSettingGeometry = true;
    // With the size unchanged a plain move is enough.
    if (r.size() == size()) move(r.topLeft());
    else setGeometry(r);
    if (!nested) {
        // Move events still waiting are delivered while the flag is set; later, event() would take
        // them for the user's drag.
        QCoreApplication::sendPostedEvents(this, QEvent::Move);
        m_bSettingGeometry = false;
    }
}

INamedPipeServerEngine* CQiyanFrame::PipeServer() const {
    // The link replaces the global helper entirely, even when it returns null, so callers test the
    // result.
    return m_Links.pipeServer ? m_Links.pipeServer() : g_NamedPipeServerHelper.GetInterface();
}

void CQiyanFrame::ApplyMinimumSize() {
    // The smallest tracking size, never beyond the work area (the largest tracking size).
    const QSize work = GetWorkArea().size();
    const QSize smallest = m_nViewMode == VIEW_MODE_TREE ? QSize(kTreeMinWidth, kTreeMinHeight) : QSize(kMinWidth, kMinHeight);
    // On a work area 728 high the least height becomes 728 instead of 738; a minimum above the
    // maximum would contradict it.
    setMinimumSize(smallest.boundedTo(work));
    setMaximumSize(work);
}

void CQiyanFrame::SetTopmost(bool topmost) {
    m_bTopmost = topmost;
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, topmost);
    if (flags != windowFlags()) {
        // Setting a widget's flags re-creates its window, which hides it: change the window's
        // own flags instead (the window manager hears of it at once) and only record them on
        // the widget.
        overrideWindowFlags(flags);
        if (QWindow* handle = windowHandle()) handle->setFlags(flags);
    }
    // Into the band or out of it, the frame ends on top of the windows of its band.
    if (isVisible()) raise();
}

void CQiyanFrame::StartDockTimer() {
    // A timer id of 0 means none is running, so repeated starts do not pile up timers. It ticks
    // every 50 ms.
    if (m_nDockTimer == 0) m_nDockTimer = startTimer(50);
}

void CQiyanFrame::StopDockTimer() {
    if (m_nDockTimer != 0) killTimer(m_nDockTimer);
    m_nDockTimer = 0;
}

void CQiyanFrame::SetViewMode(int mode) {
    // Read first, because the link and the new size limits below may already change the frame.
    const int w = width(), h = height();
    m_nViewMode = mode;
    if (m_Links.applyViewMode) m_Links.applyViewMode(mode);
    if (mode == VIEW_MODE_NORMAL) {
        StopDockTimer();
        if (m_btTreeOnly != nullptr) m_btTreeOnly->show();
        if (m_btWebOnly != nullptr) m_btWebOnly->show();
        ApplyMinimumSize();
        const QSize wanted(std::max(w, kMinWidth), std::max(h, kMinHeight));
        // Compared before resize(), since afterwards the two sizes would normally be equal in
        // either case.
        const bool sameSize = wanted == size();
        resize(wanted);
        LayoutChildren();
        // No size change means no size handling: the parts just shown are laid out here (at
        // the size the frame has now; its least size may already have grown it).
        if (sameSize) m_PlazaViewItem.OnSize(width() - 18, height() - 139);
        SetTopmost(false);
        repaint();
    } else if (mode == VIEW_MODE_TREE) {
        if (m_btWebOnly != nullptr) m_btWebOnly->hide();
        m_bMaximized = false;
        // Must precede resize(): the old minimum width of 1024 would keep the frame from shrinking
        // to the tree.
        ApplyMinimumSize();
        // The 18 are the view's two side margins: without a link the tree gets 284 - 18 = 266 and
        // the frame comes out at 284.
        const int tree = m_Links.treeWidth ? m_Links.treeWidth() : kTreeMinWidth - 18;
        const QSize wanted(tree + 18, h);
        const bool sameSize = wanted == size();
        resize(wanted);
        LayoutChildren();
        if (sameSize) m_PlazaViewItem.OnSize(width() - 18, height() - 139);
        QScreen* screen = QGuiApplication::primaryScreen();
        // Needed before DockToNearestEdge, which measures the right edge against it.
        g_cxScreen = screen != nullptr ? screen->geometry().width() : 0;
        StartDockTimer();
        DockToNearestEdge();
        update();
    } else if (mode == VIEW_MODE_WEB) {
        if (m_btTreeOnly != nullptr) m_btTreeOnly->hide();
        LayoutChildren();
        m_PlazaViewItem.OnSize(width() - 18, height() - 139);
        repaint();
    }
}

void CQiyanFrame::ToggleTreeOnlyMode() {
    // Switches between normal and tree mode; from web mode it does nothing, so there is no direct
    // way from one narrow view to the other. The arrow turns round to show where the next click
    // leads.
    if (m_nViewMode == VIEW_MODE_NORMAL) {
        if (m_bSkinLoaded) SetButtonFace(IDC_BT_TREE_ONLY, m_ImageRightArrow);
        SetViewMode(VIEW_MODE_TREE);
    } else if (m_nViewMode == VIEW_MODE_TREE) {
        if (m_bSkinLoaded) SetButtonFace(IDC_BT_TREE_ONLY, m_ImageLeftArrow);
        SetViewMode(VIEW_MODE_NORMAL);
    }
}

void CQiyanFrame::ToggleWebOnlyMode() {
    if (m_nViewMode == VIEW_MODE_NORMAL) {
        if (m_bSkinLoaded) SetButtonFace(IDC_BT_WEB_ONLY, m_ImageLeftArrow);
        SetViewMode(VIEW_MODE_WEB);
    } else if (m_nViewMode == VIEW_MODE_WEB) {
        if (m_bSkinLoaded) SetButtonFace(IDC_BT_WEB_ONLY, m_ImageRightArrow);
        SetViewMode(VIEW_MODE_NORMAL);
    }
}

void CQiyanFrame::DockToNearestEdge() {
    const CFrameDock::DockResult result = CFrameDock::DockToNearestEdge(DockRect::FromQRect(geometry()), g_cxScreen);
    g_nDockSide = result.side;
    // A docked frame stays above other windows, as its visible strip of 3 pixels could otherwise
    // be covered.
    SetTopmost(result.side != DOCK_NONE);
    // Only the position is taken from the result; the size stays the frame's own.
    if (result.moved) PlaceFrame(QRect(QPoint(result.rect.left, result.rect.top), size()));
}

QRect CQiyanFrame::OnMoving(const QRect& proposed, const QPoint& cursor) {
    if (m_nViewMode != VIEW_MODE_TREE) return proposed;
    DockRect r = DockRect::FromQRect(proposed);
    // Updates g_nDockSide and the stored cursor in place. The Keep answer leaves the z-order
    // alone, so an ordinary step does not raise the frame.
    const CFrameDock::ZOrder z = CFrameDock::OnMoving(r, g_nDockSide, cursor, g_ptDockCursor, g_cxScreen);
    if (z == CFrameDock::ZOrder::Topmost) SetTopmost(true);
    else if (z == CFrameDock::ZOrder::LeaveTopmost) SetTopmost(false);
    return r.ToQRect();
}

void CQiyanFrame::SlideDockedFrame(bool hide) {
    const CFrameDock::Slide plan = CFrameDock::SlidePlan(DockRect::FromQRect(geometry()), g_nDockSide, hide, g_cxScreen);
    if (!plan.active) return;
    // Runs the slide to its end on the GUI thread: 13 steps with a pause of 5 ms take at least 65
    // ms, during which no input is handled. repaint() is needed because update() would wait for
    // the event loop.
    for (int i = 0; i < CFrameDock::kSlideSteps; ++i) {
        PlaceFrame(QRect(pos() + QPoint(plan.dx, plan.dy), size()));
        repaint();
        QThread::msleep(5);
    }
    PlaceFrame(QRect(plan.final, size()));
    // Once shown, the timer watches for the pointer to leave. After hiding it stays stopped until
    // the frame comes back.
    if (!hide) StartDockTimer();
}

void CQiyanFrame::OnDockTimer() {
    if (!InDockingState()) return;
    // The frame stays out as long as the pointer is over it.
    if (frameGeometry().contains(QCursor::pos())) return;
    if (!m_bRestoredWhileDocked) {
        StopDockTimer();
        // An ordinary docked frame slides away as soon as the pointer has left. One restored from
        // minimized waits until another window is active, so it does not vanish before the user
        // reaches it.
        SlideDockedFrame(true);
    } else if (QApplication::activeWindow() != this) {
        StopDockTimer();
        SlideDockedFrame(true);
        m_bRestoredWhileDocked = false;
    }
}

void CQiyanFrame::OnNcMouseMove() {
    if (!InDockingState()) return;
    // Taken before the slide: the timer is started here for a frame that already lay fully on the
    // screen, while one that was tucked away gets it from SlideDockedFrame.
    const QRect r = geometry();
    SlideDockedFrame(false);
    if (r.left() >= 0 && r.top() >= 0 && r.x() + r.width() <= g_cxScreen) StartDockTimer();
}

void CQiyanFrame::OnSysRestore() {
    showNormal();
    if (InDockingState() && g_nDockSide != DOCK_NONE) {
        // Set before the slide, because that starts the timer whose handler reads it.
        m_bRestoredWhileDocked = true;
        SlideDockedFrame(false);
    }
}

void CQiyanFrame::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_nDockTimer) OnDockTimer();
    QWidget::timerEvent(event);
}

void CQiyanFrame::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    auto* change = static_cast<QWindowStateChangeEvent*>(event);
    if (isMinimized()) {
        // A minimized hall lives on in the tray; without one it stays on the task bar, so it
        // can always be brought back.
        if (HasTray()) QMetaObject::invokeMethod(this, [this] { if (isMinimized()) hide(); }, Qt::QueuedConnection);
    } else if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        // The system's maximize only shows the frame normally: the frame covers the work area
        // itself (its own button and a double click on the header), never in that state.
        const QRect normal = change->oldState() & (Qt::WindowMaximized | Qt::WindowFullScreen) ? QRect() : m_LastGeometry;
        // This raises another state change, which passes through here without effect, as the new
        // state is then neither minimized nor maximized.
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
        // The saved geometry is used only when the frame came from a state that was not maximized
        // or full screen; otherwise the rectangle is null and the frame keeps its place.
        if (normal.isValid()) PlaceFrame(normal);
    } else if (change->oldState() & Qt::WindowMinimized) {
        OnSysRestore();
    }
}

bool CQiyanFrame::event(QEvent* event) {
    if (event->type() == kCommandEventType) {
        // The cast relies on the event type: whatever posts one of these three types must post a
        // CHallMessageEvent.
        auto* message = static_cast<CHallMessageEvent*>(event);
        OnCommand(message->m_wParam, message->m_lParam);
        return true;
    }
    if (event->type() == kHotKeyEventType) {
        OnHotKey(static_cast<CHallMessageEvent*>(event)->m_wParam, 0);
        return true;
    }
    if (event->type() == HallEventType(WM_TRAY_NOTIFY)) {
        auto* message = static_cast<CHallMessageEvent*>(event);
        OnTrayNotify(message->m_wParam, message->m_lParam);
        return true;
    }
    // Treats a move as a drag only in tree mode, while visible, and when PlaceFrame did not cause
    // it. The correcting PlaceFrame below sets that flag, so it does not lead back here.
    if (event->type() == QEvent::Move && !m_bSettingGeometry && m_nViewMode == VIEW_MODE_TREE && isVisible()) {
        const QRect adjusted = OnMoving(geometry(), QCursor::pos());
        if (adjusted.topLeft() != pos()) PlaceFrame(QRect(adjusted.topLeft(), size()));
    }
    // Touching the visible strip with the pointer is what brings a hidden docked frame back.
    if (event->type() == QEvent::Enter && InDockingState()) OnNcMouseMove();
    return QWidget::event(event);
}
