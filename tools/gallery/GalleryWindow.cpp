/*
 * Builds one scrolling page from top to bottom: live widgets, still pictures of dialogs and a
 * menu, then the images of the pack and of the embedded resources. Each section starts with a
 * title and appends its rows to the shared vertical layout, so the order of the calls in the
 * constructor is the order on the page. Bitmaps are read by name from the pack the window was
 * given, while the PNG loader takes a name and no pack. The page and its layout must therefore
 * exist, and the skin's static data be set, before the first section is added.
 */
#include "tools/gallery/GalleryWindow.h"

#include "kits/skinkit/DlgMessageBox.h"
#include "kits/skinkit/ImageHandle.h"
#include "kits/skinkit/MenuEx.h"
#include "kits/skinkit/PngImage.h"
#include "kits/skinkit/SkinButton.h"
#include "kits/skinkit/SkinDialogEx.h"
#include "kits/skinkit/SkinHyperLink.h"
#include "kits/skinkit/SkinImage.h"
#include "kits/skinkit/SkinRichEdit.h"
#include "kits/skinkit/SkinScrollBar.h"
#include "kits/skinkit/SkinSplitter.h"
#include "kits/skinkit/SkinTreeCtrl.h"
#include "kits/skinkit/SkinWndObject.h"

#include <QApplication>
#include <QDirIterator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <cstring>

namespace {

// An image on a chequered ground, so transparent parts show as such.
QPixmap OnChequer(const QImage& image) {
    // The ground is at least 8 x 8, so a tiny image still shows some pattern around it and the
    // pixmap can be larger than the image. RGB32 has no alpha, which leaves the result opaque.
    QImage ground(image.size().expandedTo(QSize(8, 8)), QImage::Format_RGB32);
    QPainter p(&ground);
    // Both steps are multiples of 6, so (x + y) / 6 is the column number plus the row number, and
    // its parity alternates like a chessboard. At x = 6, y = 12 it is 3, odd, hence the darker
    // grey; at x = 6, y = 6 it is 2, hence the lighter one.
    for (int y = 0; y < ground.height(); y += 6)
        for (int x = 0; x < ground.width(); x += 6)
            p.fillRect(QRect(x, y, 6, 6), ((x + y) / 6) % 2 ? QColor(214, 214, 214) : QColor(250, 250, 250));
    p.drawImage(0, 0, image);
    return QPixmap::fromImage(ground);
}

QLabel* Caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(11);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: #1C2F50;"));
    return label;
}

// A backdrop that stretches its image over its whole rectangle at each repaint, whatever the
// image's own proportions. Child widgets lie on top of it. With a null image nothing is drawn and
// the parent's background stays visible.
class CBand final : public QWidget {
public:
    CBand(const QImage& image, QWidget* parent) : QWidget(parent), m_Image(image) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(rect(), m_Image);
    }

private:
    QImage m_Image;
};

// Answers true to both splitter events and does nothing else, so the splitter has a sink to call
// although no pane here follows it.
class CNoSink final : public ISplitterSink {
public:
    bool OnSplitterEvent() override { return true; }
    bool OnSplitterMoved() override { return true; }
};

QImage Keyed(const QImage& image) { return CSkinImage::KeyedCopy(image, SKIN_KEY_COLOR); }

}  // namespace

CGalleryWindow::CGalleryWindow(CResData& pack, QWidget* parent) : QScrollArea(parent), m_Pack(pack) {
    setWindowTitle(QString::fromUtf16(u"皮肤图库"));
    // The page has no parent until setWidget() below hands it to the scroll area, which then owns
    // it and everything on it.
    m_pPage = new QWidget;
    m_pPage->setAutoFillBackground(true);
    QPalette pal = m_pPage->palette();
    // The colour comes from a static attribute, so the skin attributes must be loaded before the
    // window is constructed. It shows because autoFillBackground is on; without that the palette's
    // window colour would not be painted for this child widget.
    pal.setColor(QPalette::Window, ColorFromRef(CSkinWndObject::m_SkinAttribute.crBackGround));
    m_pPage->setPalette(pal);
    m_pLayout = new QVBoxLayout(m_pPage);
    m_pLayout->setContentsMargins(16, 12, 16, 16);
    m_pLayout->setSpacing(8);
    AddWidgets();
    AddDialogs();
    QStringList packNames;
    for (const std::string& name : m_Pack.GetNames()) packNames << QString::fromStdString(name);
    AddImages(QString::fromUtf16(u"皮肤包 Frame.dat"), packNames, true);
    QStringList resources;
    QDirIterator it(QStringLiteral(":/res"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) resources << it.next();
    // The directory iterator promises no order; sorting keeps the page the same from run to run.
    resources.sort();
    AddImages(QString::fromUtf16(u"程序资源（位图、图标、光标）"), resources, false);
    // The stretch takes up spare height, so the sections stay packed at the top when the window is
    // taller than its content.
    m_pLayout->addStretch(1);
    setWidget(m_pPage);
    setWidgetResizable(true);
    // The temporary object lives for this one statement, here and for the tree in AddWidgets().
    CSkinScrollBar().InitScrollBar(this);
    resize(1100, 800);
}

void CGalleryWindow::AddTitle(const QString& text) {
    auto* title = new QLabel(text, m_pPage);
    QFont font = title->font();
    font.setPixelSize(15);
    font.setBold(true);
    title->setFont(font);
    title->setStyleSheet(QStringLiteral("color: #1C2F50; padding-top: 8px;"));
    m_pLayout->addWidget(title);
}

void CGalleryWindow::AddWidgets() {
    AddTitle(QString::fromUtf16(u"控件"));

    // The frame's caption buttons on the header band.
    unsigned long size = 0;
    // Returns the length by value next to the pointer. All calls share the one size variable, and
    // the copy in the pair keeps an earlier length intact when the next call overwrites it.
    auto face = [this, &size](const char* name) {
        // This has to be a statement of its own before the return: ReadData() fills in size, which
        // the pair then copies.
        unsigned char* bytes = m_Pack.ReadData(name, size);
        return std::pair<const void*, long>(bytes, long(size));
    };
    const auto [topBytes, topLength] = face("Frame\\FRAME_BG_TOPM.bmp");
    auto* header = new CBand(QImage::fromData(static_cast<const uchar*>(topBytes), int(topLength)), m_pPage);
    header->setFixedHeight(100);
    {
        auto* row = new QHBoxLayout(header);
        row->setContentsMargins(12, 0, 12, 0);
        CPngImage logo;
        CSkinWndObject::LoadPngImage(logo, "Frame\\SKIN_WND_LEFT.png");
        auto* logoLabel = new QLabel(header);
        logoLabel->setPixmap(QPixmap::fromImage(logo.GetImage()));
        row->addWidget(logoLabel, 0, Qt::AlignTop);
        for (int n = 1; n <= 6; ++n) {
            CPngImage tab;
            // The second argument is empty except for n = 2, so the names end in 1, 21, 3, 4, 5
            // and 6.
            CSkinWndObject::LoadPngImage(tab, QStringLiteral("Frame\\FRAME_BT_BUTTON_%1%2.png").arg(n).arg(n == 2 ? "1" : "").toStdString());
            auto* label = new QLabel(header);
            label->setPixmap(QPixmap::fromImage(tab.GetImage()));
            row->addWidget(label);
        }
        row->addStretch(1);
        for (const char* name : {"Frame\\btnAbout.bmp", "Frame\\FRAME_MIN.bmp", "Frame\\FRAME_MAX.bmp", "Frame\\FRAME_CLOSE.bmp"}) {
            auto* button = new CSkinButton(header);
            const auto [bytes, length] = face(name);
            button->SetButtonImage(bytes, length, false);
            // Pins the size the button has once its image is set, so the layout neither stretches
            // nor squeezes the picture. The same pair of calls, in the same order, recurs for the
            // image buttons below.
            button->setFixedSize(button->size());
            button->setFocusPolicy(Qt::NoFocus);
            row->addWidget(button, 0, Qt::AlignTop);
        }
    }
    m_pLayout->addWidget(header);

    // Tabs of the control bar, web buttons, push buttons in every state.
    auto* strip = new QWidget(m_pPage);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    const char16_t* tabs[] = {u"栖岩大厅", u"结构计算", u"图纸会审", u"停用"};
    // The four tabs share one image and differ in state: the first has mode 1, the next two mode
    // 0, and the last mode 0 while disabled.
    for (int i = 0; i < 4; ++i) {
        auto* tab = new CSkinButton(strip);
        const auto [bytes, length] = face("Frame\\TABLE_BG.bmp");
        tab->SetButtonImage(bytes, length, false);
        tab->setFixedSize(tab->size());
        tab->setText(QString::fromUtf16(tabs[i]));
        tab->EnanbleButtonMode(true);
        tab->SetButtonMode(i == 0 ? 1 : 0);
        tab->setEnabled(i != 3);
        row->addWidget(tab);
    }
    row->addSpacing(16);
    for (const char* name : {"Frame\\BT_WEB_BEFORE.bmp", "Frame\\BT_WEB_NEXT.bmp", "Frame\\BT_WEB_BRUSH.bmp",
                             "Frame\\BT_WEB_STOP.bmp", "Frame\\BT_WEB_HOME.bmp"}) {
        auto* button = new CSkinButton(strip);
        const auto [bytes, length] = face(name);
        button->SetButtonImage(bytes, length, false);
        button->setFixedSize(button->size());
        row->addWidget(button);
    }
    row->addSpacing(16);
    for (const char* name : {"Frame\\btnOk.bmp", "Frame\\btnCancel.bmp", "Frame\\btnUpdateDlgOK.bmp", "Frame\\btDownloadRetry.bmp"}) {
        auto* button = new CSkinButton(strip);
        const auto [bytes, length] = face(name);
        button->SetButtonImage(bytes, length, false);
        button->setFixedSize(button->size());
        row->addWidget(button);
    }
    // Repeats the first push button's image in a disabled button, so both states can be compared
    // in one row.
    auto* disabled = new CSkinButton(strip);
    const auto [okBytes, okLength] = face("Frame\\btnOk.bmp");
    disabled->SetButtonImage(okBytes, okLength, false);
    disabled->setFixedSize(disabled->size());
    disabled->setEnabled(false);
    row->addWidget(disabled);
    auto* plain = new CSkinButton(strip);
    plain->setText(QString::fromUtf16(u"无图按钮"));
    // There is no image to take a size from, so it is given by hand.
    plain->setFixedSize(80, 26);
    row->addWidget(plain);
    row->addStretch(1);
    m_pLayout->addWidget(strip);

    // The service tree beside a splitter, a link and the update notes.
    auto* panel = new QWidget(m_pPage);
    // The panel has no layout; its children are placed by fixed coordinates and must fit into
    // these 230 pixels. The tree ends at x = 260, the splitter covers 262 to 272, and the link and
    // the notes start at 290.
    panel->setFixedHeight(230);
    auto* tree = new CSkinTreeCtrl(panel);
    tree->setGeometry(0, 0, 260, 230);
    const QImage images(QStringLiteral(":/res/bitmap/142.bmp"));
    // One bitmap holds the icons side by side: three cells of 18 x 18 starting at x = 0, 18 and
    // 36. The services below refer to them by the indices 0 to 2.
    tree->SetImageList({images.copy(0, 0, 18, 18), images.copy(18, 0, 18, 18), images.copy(36, 0, 18, 18)}, SKIN_KEY_COLOR);
    tree->SetExpandBitmap(QImage(QStringLiteral(":/res/bitmap/293.bmp")), QImage(QStringLiteral(":/res/bitmap/294.bmp")),
                          SKIN_KEY_COLOR);
    tree->SetRowLineColor(RGB(242, 242, 242));
    tree->SetItemColor(0xEDF3F8, 0xFCF6EF);
    tree->m_crItemText = RGB(31, 47, 82);
    tree->m_crSelectedText = RGB(31, 47, 82);
    auto load = [this](const char* name) {
        unsigned long length = 0;
        unsigned char* bytes = m_Pack.ReadData(name, length);
        // An entry that yields no bytes gives a null image, so the callers need no check of their
        // own before passing it on.
        return bytes ? QImage::fromData(bytes, int(length)) : QImage();
    };
    tree->SetItemBackgroudBitmap(load("Frame\\TreeItemBG.bmp"), load("Frame\\TreeItemExpand.bmp"));
    tree->EnableItemImgBk(TRUE);
    const char16_t* types[] = {u"结构设计", u"工具软件"};
    const char16_t* services[][3] = {{u"框架结构计算", u"基础设计（未安装）", u"在线规范查询"}, {u"记事本", u"计算器", u"表格"}};
    // Builds three levels: a type, one kind below it, and three services below that. Each item is
    // first inserted with empty text, and its handle then goes to InsertItemEx() or
    // InsertItemEx2() for the caption and picture. The services of the first type use images 0, 1
    // and 2; those of the second all use image 0.
    for (int t = 0; t < 2; ++t) {
        HTREEITEM type = tree->InsertItem(QString());
        tree->SetItemBold(type, true);
        tree->InsertItemEx(type, QString::fromUtf16(types[t]), load("Frame\\GameStation.bmp"), SKIN_KEY_COLOR);
        HTREEITEM kind = tree->InsertItem(QString(), type);
        tree->InsertItemEx2(kind, QString::fromUtf16(t == 0 ? u"钢结构" : u"桌面工具"), 0, SKIN_KEY_COLOR);
        for (int s = 0; s < 3; ++s) {
            HTREEITEM service = tree->InsertItem(QString(), kind);
            tree->InsertItemEx2(service, QString::fromUtf16(services[t][s]), t == 0 ? s : 0, SKIN_KEY_COLOR);
        }
    }
    tree->expandAll();
    // The nested calls walk down one level each, from the top through the first type and its first
    // kind to the first service, so this has to come after the items are inserted.
    tree->SelectItem(tree->GetChildItem(tree->GetChildItem(tree->GetChildItem(nullptr, 0), 0), 0));
    CSkinScrollBar().InitScrollBar(tree);
    // The splitter gets the sink's address and lives on with the panel after this method returns.
    // A plain local would be gone by then, hence the static.
    static CNoSink sink;
    auto* splitter = new CSkinSplitter(SplitterType_Vor, &sink, panel);
    splitter->setGeometry(262, 0, 10, 230);
    splitter->SetSplitterRange(200, 400);
    auto* link = new CSkinHyperLink(panel);
    link->setText(QString::fromUtf16(u"申请账号"));
    link->SetHyperLinkUrl("http://127.0.0.1/register");
    link->SetBackGroundColor(RGB(225, 236, 244));
    link->setGeometry(290, 6, 80, 16);
    auto* notesBack = new CBand(load("Frame\\TreeItemExpand.bmp"), panel);
    notesBack->setGeometry(290, 30, 420, 200);
    auto* notes = new CSkinRichEdit(notesBack);
    // Inset by 6 pixels on each side of the 420 x 200 band: 420 - 12 = 408 and 200 - 12 = 188, so
    // the band shows as a frame around the text.
    notes->setGeometry(6, 6, 408, 188);
    notes->setPlainText(QString::fromUtf16(u"更新说明：\n1. 计算节点连接更稳定。\n2. 服务列表按类别显示。\n3. 下载窗口显示速度与进度。"));
    notes->SetBGColor(0xFF00FF, 0xFF0000);
    notes->setReadOnly(true);
    m_pLayout->addWidget(panel);
}

// Each dialog and the menu is a local object that is created, grabbed into a label's pixmap and
// destroyed at the end of its scope. No modal loop is entered, so building the page does not wait
// for input, and what stays on it are pictures, not working dialogs.
void CGalleryWindow::AddDialogs() {
    AddTitle(QString::fromUtf16(u"对话框与菜单"));
    auto* row = new QWidget(m_pPage);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    struct Box {
        const char* text;
        int style;
    };
    for (const Box& b : {Box{"栖岩大厅初始化失败，程序即将退出！", 16}, Box{"您确实要关闭栖岩大厅吗？", 0x124},
                         Box{"登录密码不能为空，请重新输入登录密码！", 64}, Box{"还有应用程序没有关闭。", 0x31}}) {
        tagMesssageBox record;
        // Clearing the record first matters for the copies below: strncpy() is limited to one byte
        // less than each buffer, so the last byte stays zero and a text that is too long is cut
        // but still terminated.
        std::memset(&record, 0, sizeof(record));
        std::strncpy(record.szText, b.text, sizeof(record.szText) - 1);
        std::strncpy(record.szCaption, "提示信息", sizeof(record.szCaption) - 1);
        record.nStyle = b.style;
        CDlgMessageBox box(record);
        box.Create();
        auto* shot = new QLabel(row);
        shot->setPixmap(box.grab());
        layout->addWidget(shot, 0, Qt::AlignTop);
    }
    {
        CSkinDialogEx dialog(318);
        dialog.setWindowTitle(QString::fromUtf16(u"清空账户"));
        // Dialog units scale with the dialog's font, so the font is chosen before MapDialogRect()
        // converts the size and the button positions.
        dialog.SetDialogFont(QStringLiteral("MS Shell Dlg"), 8);
        dialog.Create();
        dialog.resize(dialog.MapDialogRect(0, 0, 208, 83).size());
        auto* ok = new CSkinButton(&dialog);
        ok->setText(QString::fromUtf16(u"确定"));
        // In dialog units the first button spans 45 to 95 and the second 112 to 162. In a width of
        // 208 that leaves margins of 45 and 46 and a gap of 17.
        ok->setGeometry(dialog.MapDialogRect(45, 60, 50, 14));
        auto* cancel = new CSkinButton(&dialog);
        cancel->setText(QString::fromUtf16(u"取消"));
        cancel->setGeometry(dialog.MapDialogRect(112, 60, 50, 14));
        auto* shot = new QLabel(row);
        shot->setPixmap(dialog.grab());
        layout->addWidget(shot, 0, Qt::AlignTop);
    }
    {
        CMenuEx menu;
        menu.AppendMenu(MF_STRING, 1327, "显示大厅");
        menu.AppendMenu(MF_STRING, 1328, "用户设置");
        menu.AppendMenu(MF_STRING, 1324, "切换账号");
        menu.AppendMenu(MF_STRING, 1325, "关于我们");
        menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING, 1326, "退出系统");
        menu.SetBackgroundColor(0xFEFFFE);
        menu.SetLeftColor(0xEEEDE8);
        menu.SetSelectedFillColor(0xD5953C);
        menu.SetSelectedBroderColor(0x989EA3);
        menu.SetTextSelectedColor(0xFFFFFF);
        // popup() returns at once, where exec() would block until a choice is made. The menu is
        // open while it is grabbed, and hidden again as soon as the picture is taken.
        menu.popup(QPoint(0, 0));
        // Highlights the second entry, so the picture also shows the colours for a selected item.
        menu.setActiveAction(menu.actions().at(1));
        auto* shot = new QLabel(row);
        shot->setPixmap(menu.grab());
        menu.hide();
        layout->addWidget(shot, 0, Qt::AlignTop);
    }
    layout->addStretch(1);
    m_pLayout->addWidget(row);
}

// Lays out the named images in a grid of four columns. The names are pack entries when fromPack is
// true and resource paths otherwise; row and column hold the next free cell throughout the loop.
void CGalleryWindow::AddImages(const QString& title, const QStringList& names, bool fromPack) {
    AddTitle(title);
    auto* grid = new QWidget(m_pPage);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(14);
    layout->setVerticalSpacing(4);
    // Wide images take a whole row; the others four to a row.
    int row = 0, column = 0;
    for (const QString& name : names) {
        QImage image;
        if (fromPack) {
            unsigned long size = 0;
            unsigned char* bytes = m_Pack.ReadData(name.toStdString(), size);
            if (bytes != nullptr) image.loadFromData(bytes, int(size));
        } else {
            image.load(name);
        }
        // Whatever is missing or does not decode as an image is passed over before the cell
        // position changes, so it leaves no gap in the grid.
        if (image.isNull()) continue;
        // Scaling comes before both the width test and the caption, so the caption gives the size
        // as shown: an image of 1400 x 100 is captioned 700 x 50.
        if (image.width() > 700) image = image.scaledToWidth(700);
        const bool wide = image.width() > 240;
        // A wide image needs an untouched row. If the next free cell is row 3, column 2, it moves
        // to row 4, column 0 and the rest of row 3 stays empty; at column 0 the row is already
        // fresh and no blank one is added.
        if (wide && column != 0) ++row, column = 0;
        auto* cell = new QWidget(grid);
        auto* v = new QVBoxLayout(cell);
        v->setContentsMargins(0, 4, 0, 4);
        v->setSpacing(2);
        auto* picture = new QLabel(cell);
        // Only bitmaps go through the key colour; other formats are drawn with the transparency
        // they were decoded with.
        picture->setPixmap(OnChequer(name.endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive) ? Keyed(image) : image));
        v->addWidget(picture, 0, Qt::AlignLeft);
        v->addWidget(Caption(QStringLiteral("%1  %2 x %3").arg(name).arg(image.width()).arg(image.height()), cell));
        layout->addWidget(cell, row, column, 1, wide ? 4 : 1, Qt::AlignLeft | Qt::AlignTop);
        // For a wide image the test stops before the increment and the row ends at once. For a
        // narrow one the column advances, and on reaching 4 it wraps to column 0 of the next row.
        // The comma keeps both assignments under the condition.
        if (wide || ++column == 4) ++row, column = 0;
    }
    m_pLayout->addWidget(grid);
}
