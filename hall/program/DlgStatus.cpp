/*
 * Shows one line of text beside a turning animation in a frameless window that stays on top.
 * ShowStatus makes the window on demand and reuses it while it exists, and HideStatus deletes it.
 * The window's timer calls back into CDlgStatus, which advances the frame, and painting reads
 * frame and text from there. The window thus holds only a pointer back and its timer id, and
 * CDlgStatus must outlive it.
 */
#include "hall/program/DlgStatus.h"

#include "hall/program/HallMessages.h"
#include "hall/program/HallResources.h"
#include "kits/corekit/GbkText.h"
#include "kits/skinkit/DialogUnits.h"
#include "kits/skinkit/SkinButton.h"
#include "kits/skinkit/SkinDpi.h"
#include "kits/skinkit/SkinWndObject.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTimerEvent>

class CDlgStatus::StatusWindow : public QDialog {
public:
    explicit StatusWindow(CDlgStatus* owner)
        : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_pStatus(owner) {
        // Closing must not free the window, because CDlgStatus deletes it itself.
        setAttribute(Qt::WA_DeleteOnClose, false);
        // Qt skips erasing the background; paintEvent has to cover every pixel, which its filled
        // buffer does.
        setAttribute(Qt::WA_OpaquePaintEvent);
        CDialogUnits units(QString::fromUtf16(u"宋体"), 9);
        setFont(units.GetFont());
        const QRect client = units.MapDialogRect(0, 0, 216, 34);
        setFixedSize(client.size());
        m_pStatus->m_btCancel = new CSkinButton(this);
        m_pStatus->m_btCancel->setText(QString::fromUtf16(u"取消"));
        m_pStatus->m_btCancel->setGeometry(units.MapDialogRect(167, 10, 44, 14));
        QObject::connect(m_pStatus->m_btCancel, &QPushButton::clicked, this, [this] { m_pStatus->OnCancel(); });
        // Centred on the screen.
        if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());
        // At 200 ms a step, the eight frames take 1.6 seconds for one turn.
        m_nTimer = startTimer(STATUS_ANIMATE_MS);
    }

protected:
    void timerEvent(QTimerEvent* event) override {
        if (event->timerId() == m_nTimer)
            m_pStatus->OnTimer(IDT_STATUS_ANIMATE);
        else
            QDialog::timerEvent(event);
    }
    // The popup cannot be dismissed with Escape; only HideStatus removes it.
    void reject() override {}

    // Draws everything into an off-screen image and copies it in one step, which avoids flicker.
    // Sizes follow the screen's dots per inch: at 96 the picture is 32 pixels wide at 10,10, the
    // font is 12 pixels high and the text starts at 60,20.
    void paintEvent(QPaintEvent*) override {
        const int d = skin::ScreenDpiX(this);
        QImage buffer(size(), QImage::Format_RGB16);
        buffer.fill(ColorFromRef(CSkinWndObject::m_SkinAttribute.crBackGround));
        {
            QPainter p(&buffer);
            const QImage& strip = HallAnimationStrip();
            if (!strip.isNull()) {
                // Frames lie side by side, 32 pixels each, so frame 3 starts at x = 96.
                const QRect source(32 * m_pStatus->m_wFrame, 0, 32, 32);
                p.drawImage(QRect(d * 10 / 96, d * 10 / 96, d / 3, d / 3), strip, source);
            }
            QFont font(QString::fromUtf16(u"宋体"));
            font.setPixelSize(std::max(1, d / 8));
            font.setWeight(QFont::Normal);
            p.setFont(font);
            p.setPen(ColorFromRef(CSkinWndObject::m_SkinAttribute.crTextColor));
            const int x = d * 625 / 1000;
            const int y = d * 20 / 96;
            p.drawText(QRect(x, y, width() - x, height() - y), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_pStatus->m_strText);
        }
        QPainter window(this);
        window.drawImage(0, 0, buffer);
    }

private:
    CDlgStatus* m_pStatus;
    int m_nTimer = 0;
};

CDlgStatus::~CDlgStatus() {
    // The window can only go while the GUI still runs; at process exit it is left to the system.
    if (m_pWindow != nullptr && QApplication::instance() != nullptr) delete m_pWindow.data();
}

bool CDlgStatus::ShowStatus(const char* text, QObject* owner) {
    if (m_pWindow == nullptr) {
        m_pWindow = new StatusWindow(this);
        // A child hidden explicitly stays hidden when its parent is shown.
        m_btCancel->hide();
    }
    m_pOwner = owner;
    m_strText = GbkToQString(text);
    m_pWindow->update();
    m_pWindow->show();
    m_pWindow->raise();
    m_pWindow->activateWindow();
    return true;
}

// A null owner hides the popup whoever showed it. Once the stored owner is destroyed its pointer
// reads null, so only a null argument gets through. True is also returned when no window exists.
bool CDlgStatus::HideStatus(QObject* owner) {
    if (owner != nullptr && owner != m_pOwner.data()) return false;
    if (m_pWindow != nullptr) {
        delete m_pWindow.data();
        m_pWindow = nullptr;
        // The button was a child of the window and died with it.
        m_btCancel = nullptr;
    }
    return true;
}

void CDlgStatus::OnTimer(UINT nIDEvent) {
    if (nIDEvent != IDT_STATUS_ANIMATE) return;
    // Wraps from 7 to 0. The frame is kept across hiding, so the next popup continues from it.
    m_wFrame = static_cast<WORD>((m_wFrame + 1) % STATUS_FRAME_COUNT);
    if (m_pWindow != nullptr) m_pWindow->update(QRect(QPoint(10, 10), QPoint(41, 41)));
}

void CDlgStatus::OnCancel() {
    if (m_pOwner != nullptr) PostHallCommand(m_pOwner.data(), IDM_CANCEL_CONNECT);
}
