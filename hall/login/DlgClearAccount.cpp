/*
 * Builds a modal question whose answer stays readable in m_bClearSelected after the dialog has
 * ended. OnInitDialog creates the controls, the icon and the frame images, and each click on a
 * radio button updates the member at once, so nothing has to be collected on closing. When the
 * frame images have loaded, paintEvent draws the whole window itself; otherwise the base class
 * paints, and DrawClientArea adds the icon to its work.
 */
#include "hall/login/DlgClearAccount.h"

#include "hall/program/Globals.h"
#include "kits/skinkit/SkinAttribute.h"
#include "platform/Module.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

CDlgClearAccount::CDlgClearAccount(QWidget* parent) : CSkinDialogEx(IDD_CLEAR_ACCOUNT, parent) {
    SetDialogFont(QStringLiteral("MS Shell Dlg"), 8);
}

bool CDlgClearAccount::OnInitDialog() {
    CSkinDialogEx::OnInitDialog();
    setWindowTitle(QString::fromUtf16(u"清除账号信息"));
    resize(MapDialogRect(0, 0, 208, 83).size());

    auto* ok = new QPushButton(QString::fromUtf16(u"确定"), this);
    ok->setGeometry(MapDialogRect(45, 60, 50, 14));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QString::fromUtf16(u"取消"), this);
    cancel->setGeometry(MapDialogRect(112, 60, 50, 14));
    m_pRadioSelected = new QRadioButton(QString::fromUtf16(u"清除当前选中用户信息"), this);
    m_pRadioSelected->setGeometry(MapDialogRect(53, 29, 93, 9));
    m_pRadioAll = new QRadioButton(QString::fromUtf16(u"清除所有用户信息"), this);
    m_pRadioAll->setGeometry(MapDialogRect(53, 42, 86, 9));
    m_pRadioSelected->setChecked(true);
    // setChecked emits no clicked signal, so the member is set by hand to match the button.
    m_bClearSelected = 1;

    connect(ok, &QPushButton::clicked, this, [this] { EndDialog(IDOK); });
    connect(cancel, &QPushButton::clicked, this, [this] { EndDialog(IDCANCEL); });
    connect(m_pRadioSelected, &QRadioButton::clicked, this, [this] { m_bClearSelected = 1; });
    connect(m_pRadioAll, &QRadioButton::clicked, this, [this] { m_bClearSelected = 0; });

    // The icon lies in the hall's own folder (its work folder), as a file at its own size.
    const char* work = g_GlobalUnits.m_szWorkDirectory;
    // GetProgramFolder's result is joined without a slash, so it has to end in one.
    const std::string folder = work[0] != '\0' ? std::string(work) + "/" : GetProgramFolder();
    m_hIcon = QIcon(QString::fromStdString(folder + "Res/MessageBox/Information.ico"));
    m_FrameImages.Load();
    return true;
}

void CDlgClearAccount::paintEvent(QPaintEvent* event) {
    if (!m_FrameImages.IsLoaded()) {
        CSkinDialogEx::paintEvent(event);
        return;
    }
    // Drawn whole into a memory bitmap on white, then copied once.
    QImage memory(size(), QImage::Format_RGB32);
    memory.fill(Qt::white);
    QPainter dc(&memory);
    m_FrameImages.DrawFrame(&dc, width(), height());
    m_FrameImages.DrawTitle(&dc, 3, 7);
    // Both corners belong to the QRect, hence the -1: at a width of 300 the text runs from 35 to
    // 254, which is 220 pixels.
    const QRect text(QPoint(35, 7), QPoint(width() - 45 - 1, 27 - 1));
    dc.setFont(CSkinAttribute::m_DefaultFont);
    dc.setPen(QColor(250, 250, 250));
    dc.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                QFontMetrics(dc.font()).elidedText(windowTitle(), Qt::ElideRight, std::max(0, text.width())));
    DrawIcon(&dc);
    // The painter must let go of the image before the image is copied to the window.
    dc.end();
    QPainter(this).drawImage(0, 0, memory);
}

void CDlgClearAccount::DrawIcon(QPainter* pDC) const {
    if (m_hIcon.isNull()) return;
    const QList<QSize> sizes = m_hIcon.availableSizes();
    // An icon that reports no sizes is drawn at 32 by 32.
    const QSize own = sizes.isEmpty() ? QSize(32, 32) : sizes.first();
    m_hIcon.paint(pDC, QRect(QPoint(20, 50), own));
}

void CDlgClearAccount::DrawClientArea(QPainter* pDC, const QRect& area) {
    CSkinDialogEx::DrawClientArea(pDC, area);
    DrawIcon(pDC);
}
