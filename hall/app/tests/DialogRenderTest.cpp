// Every dialog of the hall rendered offscreen, at the scale the test runs with (QT_SCALE_FACTOR:
// 1 and 1.5): no control lies in the banner band at the top (by geometry, and in the pixels: the
// band looks the same with the controls hidden), and no text is cut (it fits its control, and no
// ink touches the control's right edge). Each rendering is saved for a reviewer under
// $VELK_DIALOG_GALLERY.

#include "hall/download/ClientUpdate.h"
#include "hall/download/ClientUpdateDlg.h"
#include "hall/download/DlgDownLoad.h"
#include "hall/frame/AboutDlg.h"
#include "hall/frame/QiyanFrame.h"
#include "hall/login/AppSetDlg.h"
#include "hall/login/DlgClearAccount.h"
#include "hall/login/DlgLoginRedo.h"
#include "hall/profile/DlgSetFace.h"
#include "hall/profile/UserInfoSetDlg.h"
#include "hall/program/DlgStatus.h"
#include "hall/program/Globals.h"
#include "hall/program/HallResources.h"
#include "kits/sharekit/ResData.h"
#include "kits/skinkit/DlgMessageBox.h"
#include "kits/skinkit/MenuEx.h"
#include "kits/skinkit/SkinButton.h"
#include "kits/skinkit/SkinHyperLink.h"
#include "kits/skinkit/SkinTypes.h"
#include "kits/skinkit/SkinWndObject.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include <unistd.h>

namespace {

std::string BinDir() {
    const char* bin = std::getenv("VELK_BIN_DIR");
    return bin != nullptr ? bin : ".";
}

std::unique_ptr<CResData> g_Pack;

class DialogEnvironment : public testing::Environment {
public:
    void SetUp() override {
        if (::geteuid() == 0) ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        static int argc = 1;
        static char name[] = "hall_dialog_render_tests";
        static char* argv[] = {name, nullptr};
        m_App = std::make_unique<QApplication>(argc, argv);
        const std::string bin = BinDir();
        std::snprintf(g_GlobalUnits.m_szWorkDirectory, sizeof(g_GlobalUnits.m_szWorkDirectory), "%s", bin.c_str());
        const char* home = std::getenv("HOME");
        std::snprintf(g_GlobalUnits.m_szUserDirectory, sizeof(g_GlobalUnits.m_szUserDirectory), "%s/VelkClient",
                      home != nullptr ? home : ".");
        g_GlobalUnits.m_FacekitResHelper.SetModulePath(bin.c_str());
        ASSERT_TRUE(g_GlobalUnits.m_FacekitResHelper.CreateInstance());
        g_Pack = std::make_unique<CResData>();
        ASSERT_TRUE(g_Pack->LoadResFromData(bin + "/Res/Frame.dat"));
        g_GlobalUnits.m_pResData = g_Pack.get();
        CSkinWndObject::SetResData(g_Pack.get());
        InitHallResources();
    }
    void TearDown() override {
        CSkinWndObject::SetResData(nullptr);
        g_GlobalUnits.m_pResData = nullptr;
        g_Pack.reset();
        g_GlobalUnits.m_FacekitResHelper.CloseInstance();
        m_App.reset();
    }

private:
    std::unique_ptr<QApplication> m_App;
};

const testing::Environment* const kEnvironment = testing::AddGlobalTestEnvironment(new DialogEnvironment);

void Settle() {
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
}

QImage Grab(QWidget* dialog) {
    dialog->repaint();
    Settle();
    return dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The rectangle of a widget in its dialog, in device pixels of a grab.
QRect DeviceRect(QWidget* dialog, QWidget* widget, const QImage& shot) {
    const qreal ratio = shot.devicePixelRatio();
    const QRect r(widget->mapTo(dialog, QPoint(0, 0)), widget->size());
    return QRect(qRound(r.x() * ratio), qRound(r.y() * ratio), qRound(r.width() * ratio), qRound(r.height() * ratio))
        .intersected(shot.rect());
}

bool Differs(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 48;
}

// A control that shows text of its own, and that text.
QString ShownText(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w)) return label->pixmap().isNull() ? label->text() : QString();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
    return QString();
}

// The room a control gives its text, in its own coordinates.
QRect TextRoom(QWidget* w) {
    if (auto* box = qobject_cast<QAbstractButton*>(w); box != nullptr && (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))) {
        QStyleOptionButton option;
        option.initFrom(w);
        option.text = box->text();
        const QStyle::SubElement element = qobject_cast<QCheckBox*>(w) ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents;
        return w->style()->subElementRect(element, &option, w);
    }
    if (auto* label = qobject_cast<QLabel*>(w)) return label->contentsRect();
    return w->rect().adjusted(2, 0, -2, 0);
}

std::string Name(QWidget* w) {
    const QString text = ShownText(w);
    return std::string(w->metaObject()->className()) + " '" + text.toStdString() + "'";
}

// Looks at one shown dialog. Controls in `mayCoverBanner` (close buttons) belong in the band.
void Inspect(QWidget* dialog, const char* name, int bannerBottom, const std::set<QWidget*>& mayCoverBanner = {}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(dialog->isVisible());
    const QImage shot = Grab(dialog);
    ASSERT_FALSE(shot.isNull());
    const char* gallery = std::getenv("VELK_DIALOG_GALLERY");
    if (gallery != nullptr && *gallery != 0) {
        QDir().mkpath(QString::fromLocal8Bit(gallery));
        shot.save(QString::fromLocal8Bit(gallery) + "/" + name + ".png");
    }
    auto allowed = [&mayCoverBanner](QWidget* w) {
        for (QWidget* p = w; p != nullptr; p = p->parentWidget())
            if (mayCoverBanner.count(p) != 0) return true;
        return false;
    };
    const QList<QWidget*> all = dialog->findChildren<QWidget*>();
    std::vector<QWidget*> shown;
    for (QWidget* w : all)
        if (w->isVisible() && w->window() == dialog && !w->size().isEmpty()) shown.push_back(w);

    // The banner band: no control in it by geometry ...
    if (bannerBottom > 0) {
        const QRect band(0, 0, dialog->width(), bannerBottom);
        for (QWidget* w : shown) {
            if (allowed(w)) continue;
            const QRect r(w->mapTo(dialog, QPoint(0, 0)), w->size());
            EXPECT_FALSE(r.intersects(band)) << Name(w) << " at " << r.y() << " reaches into the banner, which ends at "
                                             << bannerBottom;
        }
        // ... and in the pixels: the band is the same with every other control hidden.
        std::vector<QWidget*> hidden;
        for (QObject* child : dialog->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (w != nullptr && w->isVisible() && !w->isWindow() && !allowed(w)) {
                w->hide();
                hidden.push_back(w);
            }
        }
        const QImage bare = Grab(dialog);
        for (QWidget* w : hidden) w->show();
        Settle();
        QRegion skip;
        for (QWidget* w : mayCoverBanner) skip += DeviceRect(dialog, w, shot);
        const int rows = std::min(shot.height(), qRound(bannerBottom * shot.devicePixelRatio()));
        int changed = 0;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (!skip.contains(QPoint(x, y)) && Differs(shot.pixel(x, y), bare.pixel(x, y))) ++changed;
        EXPECT_EQ(changed, 0) << "pixels of the banner band are drawn by controls";
    }

    // Every control lies whole inside what holds it: nothing is cut by its container.
    for (QWidget* w : shown) {
        QWidget* holder = w->parentWidget();
        if (holder == nullptr) continue;
        EXPECT_TRUE(holder->rect().contains(w->geometry())) << Name(w) << " lies outside " << Name(holder) << ": "
                                                            << w->geometry().right() << " > " << holder->width();
    }

    // Texts: each fits the room its control gives it ...
    for (QWidget* w : shown) {
        const QString text = ShownText(w);
        if (text.trimmed().isEmpty()) continue;
        const QFontMetrics metrics(w->font());
        const QRect room = TextRoom(w);
        const auto* label = qobject_cast<QLabel*>(w);
        if (label != nullptr && label->wordWrap()) {
            const QRect needed = metrics.boundingRect(room, Qt::TextWordWrap | static_cast<int>(label->alignment()), text);
            EXPECT_LE(needed.height(), room.height()) << Name(w);
            continue;
        }
        int widest = 0;
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));
        EXPECT_LE(widest, room.width()) << Name(w) << " needs " << widest << " of " << room.width();
        EXPECT_LE(metrics.height() * static_cast<int>(lines.size()), std::max(room.height(), w->height())) << Name(w);
    }
    // ... and in the pixels no ink of a static text or check box touches its control's right
    // edge (cut text runs into it; a descender may rest on the bottom row, so the height is left
    // to the check above). Buttons paint faces up to their edges.
    for (QWidget* w : shown) {
        if (ShownText(w).trimmed().isEmpty() || (qobject_cast<QPushButton*>(w) != nullptr)) continue;
        const QRect r = DeviceRect(dialog, w, shot);
        if (r.width() < 3 || r.height() < 3) continue;
        // What lies under the text: the pixels with the control hidden.
        w->hide();
        const QImage under = Grab(dialog);
        w->show();
        Settle();
        int touching = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (Differs(shot.pixel(r.right(), y), under.pixel(r.right(), y)) && Differs(shot.pixel(r.right(), y), shot.pixel(r.left(), r.top())))
                ++touching;
        EXPECT_EQ(touching, 0) << Name(w) << ": its text runs into the edge";
    }
}

// The rows an image's banner band covers when the image is stretched to a dialog's height.
int StretchedBand(int bandRows, int imageHeight, int dialogHeight) {
    return (bandRows * dialogHeight + imageHeight - 1) / imageHeight;
}

// The height of a large background's banner band: the header and the accent rule under it, as
// the skin tool draws them (the rule is the last row of the accent colour from the top).
int BackgroundBand(const QImage& image) {
    const QColor accent(60, 149, 213);
    int last = 0;
    for (int y = 0; y < image.height() / 2; ++y)
        if (!Differs(image.pixel(2, y), accent.rgb())) last = y + 1;
    return last;
}

TEST(DialogRenderTest, LoginDialog) {
    g_GlobalOption.m_bAutoLogin = 0;
    CDlgLoginRedo login;
    ASSERT_TRUE(login.Create());
    QDialog* window = login.GetWindow();
    window->show();
    const QImage background = LoadHallBitmap(339);
    ASSERT_GT(BackgroundBand(background), 0);
    Inspect(window, "login", StretchedBand(BackgroundBand(background), background.height(), window->height()),
            {window->findChild<CSkinButton*>()});
    // The links lie on the dialog's own picture, not in boxes of their own colour.
    for (CSkinHyperLink* link : window->findChildren<CSkinHyperLink*>()) {
        const QImage shot = Grab(window);
        const QRect r = DeviceRect(window, link, shot);
        link->hide();
        const QImage under = Grab(window);
        link->show();
        EXPECT_EQ(shot.pixel(r.topLeft()), under.pixel(r.topLeft())) << link->text().toStdString();
        EXPECT_EQ(shot.pixel(r.bottomRight()), under.pixel(r.bottomRight())) << link->text().toStdString();
    }
    login.OnCancel();
}

TEST(DialogRenderTest, ProxySettingsDialog) {
    CAppSetDlg dialog(BinDir() + "/no-such-AppConfig.ini", nullptr);
    dialog.show();
    const QImage background = LoadHallBitmap(343);
    const int band = BackgroundBand(background);
    ASSERT_GT(band, 0);
    Inspect(&dialog, "proxy", StretchedBand(band, background.height(), dialog.height()));
}

TEST(DialogRenderTest, ClientUpdateDialog) {
    CClientUpdateDlg dialog;
    dialog.SetUpdateInfo(CLIENT_UPDATE_OPTIONAL, "http://127.0.0.1/update.exe", "4.10.12.3", "4.0.7.0",
                         "1. 修复了若干问题\n2. 提高了稳定性", "2026-12-01");
    dialog.show();
    const QImage background(QStringLiteral(":/res/bitmap/341.bmp"));
    const int band = BackgroundBand(background);
    ASSERT_GT(band, 0);
    Inspect(&dialog, "client_update", StretchedBand(band, background.height(), dialog.height()),
            {dialog.GetControl(IDC_UPDATE_CLOSE)});
}

TEST(DialogRenderTest, ClearAccountDialog) {
    CDlgClearAccount dialog;
    ASSERT_TRUE(dialog.Create());
    dialog.show();
    Inspect(&dialog, "clear_account", dialog.GetCaptionHeight(), {dialog.GetCloseButton()});
}

TEST(DialogRenderTest, MessageBoxes) {
    for (int style : {64, 36, 16}) {
        tagMesssageBox record;
        std::memset(&record, 0, sizeof(record));
        std::strncpy(record.szText, style == 36 ? "确实要注销当前用户，切换用户帐号吗？ " : "栖岩大厅初始化失败，程序即将退出！",
                     sizeof(record.szText) - 1);
        std::strncpy(record.szCaption, "提示信息", sizeof(record.szCaption) - 1);
        record.nStyle = style;
        CDlgMessageBox box(record);
        box.Create();
        box.show();
        Inspect(&box, ("message_box_" + std::to_string(style)).c_str(), box.GetCaptionHeight(),
                {box.GetCloseButton()});
    }
}

TEST(DialogRenderTest, AboutBox) {
    CAboutDlg about(nullptr);
    about.OnInitDialog();
    about.show();
    Inspect(&about, "about", 29, {about.findChild<CSkinButton*>(QString::number(IDC_ABOUT_CLOSE))});
}

TEST(DialogRenderTest, ProfileDialogAndFacePicker) {
    tagUserInfo info;
    info.Account = "designer01";
    info.NickName = "张工程师";
    info.Quotation = "认真做好每一张图";
    info.Email = "zhang.engineer@example.cn";
    info.Province = 42;
    info.City = 4201;
    info.District = 420111;
    CUserInfoSetDlg dialog;
    dialog.Create();
    dialog.SetUserInfo(&info);
    dialog.show();
    Inspect(&dialog, "profile", 34, {dialog.GetControl(IDC_USER_SET_CLOSE)});

    CDlgSetFace picker;
    picker.m_nSelectFace = 3;
    QTimer::singleShot(0, &picker, [&picker] {
        Inspect(&picker, "face_picker", 33, {picker.GetControl(IDC_SET_FACE_CLOSE)});
        picker.OnClose();
    });
    picker.DoModal();
}

TEST(DialogRenderTest, DownloadListAndWaitPopup) {
    CDlgDownLoad list;
    ASSERT_TRUE(list.Create(nullptr));
    list.show();
    Inspect(&list, "download_list", 0);
    list.hide();

    QObject owner;
    CDlgStatus status;
    ASSERT_TRUE(status.ShowStatus("正在读取服务列表信息...", &owner));
    Inspect(status.GetWindow(), "wait_popup", 0);
    status.HideStatus(&owner);
}

// The frame's user menu: a highlighted item's text stands out from its fill.
TEST(DialogRenderTest, HighlightedMenuTextIsReadable) {
    CQiyanFrame frame;
    QImage shot;
    QRect item;
    CQiyanFrame::SetPopupTracker([&](CMenuEx& menu, const QPoint& at) -> UINT {
        menu.popup(at);
        Settle();
        menu.setActiveAction(menu.actions().at(0));
        shot = Grab(&menu);
        item = menu.actionGeometry(menu.actions().at(0));
        const char* gallery = std::getenv("VELK_DIALOG_GALLERY");
        if (gallery != nullptr && *gallery != 0) shot.save(QString::fromLocal8Bit(gallery) + "/user_menu.png");
        menu.hide();
        return 0;
    });
    frame.OnBtnUserMenu();
    CQiyanFrame::SetPopupTracker(nullptr);
    ASSERT_FALSE(shot.isNull());
    const qreal ratio = shot.devicePixelRatio();
    const QColor fill = ColorFromRef(0xD5953C);
    // Text pixels: near the selected text colour (white), well apart from the fill.
    int ink = 0, total = 0;
    for (int y = qRound((item.top() + 3) * ratio); y < qRound((item.bottom() - 3) * ratio); ++y)
        for (int x = qRound((item.left() + 30) * ratio); x < qRound((item.right() - 30) * ratio); ++x) {
            ++total;
            if (QColor(shot.pixel(x, y)).lightness() > 220) ++ink;
        }
    EXPECT_GT(ink, 20) << "white text on the highlighted item";
    EXPECT_LT(ink, total / 2);
    EXPECT_EQ(QColor(shot.pixel(qRound((item.right() - 24) * ratio), qRound(item.center().y() * ratio))), fill);
}

}  // namespace
