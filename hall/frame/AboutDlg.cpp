/*
 * Builds and paints a frameless box that shows the program's version and one link. The constructor
 * creates no children, so OnInitDialog must run once before the box is shown: it makes the button
 * and the link, takes size and mask from the background image and stores the version text.
 * paintEvent then draws from that image and text, and OnOK and done merely hide the box, so the
 * same object can be shown again.
 */
#include "hall/frame/AboutDlg.h"

#include "common/AppConfig.h"
#include "hall/program/GlobalUnits.h"
#include "hall/program/Globals.h"
#include "kits/sharekit/ResData.h"
#include "kits/skinkit/ImageHandle.h"
#include "kits/skinkit/SkinButton.h"
#include "kits/skinkit/SkinHyperLink.h"
#include "kits/skinkit/SkinText.h"
#include "kits/skinkit/SkinTypes.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setModal(false);
    // Qt does not clear the background before painting, so paintEvent has to cover the whole box
    // itself; its filled buffer does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CAboutDlg::~CAboutDlg() = default;

#ifndef VELK_ABOUT_LINK_TEXT
#define VELK_ABOUT_LINK_TEXT "http://127.0.0.1/"
#endif

bool CAboutDlg::OnInitDialog() {
    m_strVersion = CGlobalUnits::GetExeVersion();
    m_btClose = new CSkinButton(this);
    m_btClose->setObjectName(QString::number(IDC_ABOUT_CLOSE));
    m_btClose->setFocusPolicy(Qt::NoFocus);
    connect(m_btClose, &QPushButton::clicked, this, [this] { OnOK(); });
    m_LinkAbout = new CSkinHyperLink(this);
    m_LinkAbout->setObjectName(QString::number(IDC_ABOUT_LINK));
    // 216 x 155 dialog units of a 10-point face; the background bitmap gives the size when present.
    resize(324, 252);
    CResData* pack = g_GlobalUnits.m_pResData;
    if (pack != nullptr && pack->IsLoaded()) {
        // ReadData fills in the size for each call, so it is used before the next read. Without a
        // loaded pack the box keeps the size set above and a plain button.
        unsigned long size = 0;
        if (const unsigned char* bytes = pack->ReadData("Frame\\ABOUT_DLG_BG.bmp", size); bytes != nullptr)
            m_ImageBack.SetLoadInfo(bytes, static_cast<long>(size), true);
        if (const unsigned char* bytes = pack->ReadData("Frame\\FRAME_CLOSE.bmp", size); bytes != nullptr)
            m_btClose->SetButtonImage(bytes, static_cast<long>(size), false);
        m_btClose->resize(m_btClose->GetFrameSize());
    }
    CImageHandle back(&m_ImageBack);
    if (m_ImageBack.IsLoaded()) {
        QRegion region;
        // The mask cuts the window itself to the region: what lies outside it is neither drawn nor
        // clickable.
        if (m_ImageBack.CreateImageRegion(region, 0xFF00FF)) setMask(region);
        resize(m_ImageBack.GetWidth(), m_ImageBack.GetHeight());
    }
    // Comes after both possible resizes, because the button is pinned to the final right edge: a
    // box 324 wide and a button 30 wide give x = 294.
    m_btClose->move(width() - m_btClose->width(), 0);
    const std::string about = ReadIniString(GetAppConfigPath(), SECTION_PLAZA, KEY_PLAZA_ABOUT);
    // At most 259 bytes of the configured address are kept; a longer one is cut, an empty one
    // stays empty.
    m_LinkAbout->SetHyperLinkUrl(about.substr(0, std::min<std::size_t>(about.size(), 259)).c_str());
    // The link shows the maker's address whatever it leads to (an empty target shows it too).
    m_LinkAbout->setText(QString::fromLatin1(VELK_ABOUT_LINK_TEXT));
    m_LinkAbout->SetBackGroundColor(0xF4EFEC);
    m_LinkAbout->SetNormalTextColor(0x724D33);
    m_LinkAbout->SetHoverTextColor(0x0000CD);
    m_LinkAbout->SetVisitedTextColor(0x000099);
    m_LinkAbout->raise();
    if (QWidget* owner = parentWidget(); owner != nullptr && owner->isVisible())
        move(owner->geometry().center() - rect().center());
    else if (QScreen* screen = this->screen(); screen != nullptr)
        move(screen->availableGeometry().center() - rect().center());
    // 12 pixels high, or the line height of its font where that is more: the text is not cut.
    m_LinkAbout->setGeometry(35, 200, 132, std::max(12, m_LinkAbout->fontMetrics().height()));
    return true;
}

void CAboutDlg::OnOK() { hide(); }

// QDialog's accept and reject both end here. Not calling the base means no result is stored and no
// finished signal is sent.
void CAboutDlg::done(int) { hide(); }

void CAboutDlg::keyPressEvent(QKeyEvent* event) {
    // These keys are consumed here; passed on, QDialog would give Enter to a default button.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnOK();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CAboutDlg::mousePressEvent(QMouseEvent* event) {
    QDialog::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && windowHandle() != nullptr) windowHandle()->startSystemMove();
}

void CAboutDlg::paintEvent(QPaintEvent*) {
    // A QImage with a zero side is null and cannot be painted on, hence the minimum of 1.
    QImage buffer(std::max(1, width()), std::max(1, height()), QImage::Format_ARGB32_Premultiplied);
    buffer.fill(ColorFromRef(0xF4EFEC));
    {
        QPainter dc(&buffer);
        CImageHandle back(&m_ImageBack);
        if (m_ImageBack.IsLoaded()) m_ImageBack.BitBlt(&dc, 0, 0);
        QFont font(skin::FromGbk("宋体"));
        font.setPixelSize(12);
        font.setBold(true);
        dc.setFont(font);
        dc.setPen(ColorFromRef(0x635E5B));
        // drawText takes the baseline, so adding the ascent puts the top of the text at y = 145.
        dc.drawText(190, 145 + dc.fontMetrics().ascent(), QString::fromStdString(m_strVersion));
    }
    QPainter out(this);
    out.drawImage(0, 0, buffer);
}
