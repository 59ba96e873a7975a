/*
 * Shows a frameless modal dialog where the user picks one face from a grid. The constructor lays
 * out the cells, the first DoModal loads the skin and shapes the window, and the mouse handlers
 * turn points into cell indexes through HitFace. m_nHoverFace and m_nSelectFace carry the state
 * from the handlers to paintEvent, with -1 for no face, and m_nSelectFace is also the result the
 * caller reads.
 */
#include "hall/profile/DlgSetFace.h"

#include "hall/program/Globals.h"
#include "kits/corekit/GbkText.h"
#include "kits/sharekit/ResData.h"
#include "kits/skinkit/SkinTypes.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRegion>
#include <QTextDocument>

namespace {

constexpr int kFaceSize = 49;
constexpr int kFacePitch = 54;
constexpr int kFaceLeft = 36;
constexpr int kFacesPerRow = 7;
// Tops of the four rows, listed one by one because their steps differ: 54, 68 and 54 pixels.
constexpr int kRowTops[] = {75, 129, 197, 251};
constexpr int kFrameGrow = 4;

// Returns null with size 0 when the resources are not loaded; the loaders below then leave their
// image untouched.
const unsigned char* SkinBytes(const char* name, unsigned long& size) {
    size = 0;
    CResData* res = g_GlobalUnits.m_pResData;
    if (res == nullptr || !res->IsLoaded()) return nullptr;
    return res->ReadData(name, size);
}

void LoadPng(CPngImage& image, const char* name) {
    unsigned long size = 0;
    if (const unsigned char* bytes = SkinBytes(name, size)) image.LoadImage(bytes, static_cast<long>(size));
}

void LoadButton(CSkinButton& button, const char* name) {
    unsigned long size = 0;
    if (const unsigned char* bytes = SkinBytes(name, size)) button.SetButtonImage(bytes, static_cast<long>(size), false);
}

}  // namespace

CDlgSetFace::CDlgSetFace(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_btOK(this), m_btCancel(this), m_btClose(this) {
    // Face 10 falls in column 10 % 7 = 3 and row 10 / 7 = 1, so its cell starts at x = 36 + 3 * 54
    // = 198, y = 129. Face 24 lands in row 3, the last entry of kRowTops, so more than 28 faces
    // would need another row top.
    for (int i = 0; i < SET_FACE_COUNT; ++i)
        m_rcFace[i] = QRect(kFaceLeft + (i % kFacesPerRow) * kFacePitch, kRowTops[i / kFacesPerRow], kFaceSize, kFaceSize);
    // Without tracking, Qt sends move events only while a button is held, and plain hovering would
    // go unnoticed.
    setMouseTracking(true);
    m_btOK.setAutoDefault(false);
    m_btCancel.setAutoDefault(false);
    m_btClose.setAutoDefault(false);
    connect(&m_btOK, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(&m_btCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(&m_btClose, &QPushButton::clicked, this, [this] { OnClose(); });
}

CDlgSetFace::~CDlgSetFace() = default;

QWidget* CDlgSetFace::GetControl(int nControlID) {
    switch (nControlID) {
        case IDC_SET_FACE_OK: return &m_btOK;
        case IDC_SET_FACE_CANCEL: return &m_btCancel;
        case IDC_SET_FACE_CLOSE: return &m_btClose;
        default: return nullptr;
    }
}

int CDlgSetFace::DoModal() {
    // The hover left from an earlier run is dropped, while m_nSelectFace stays as the caller's
    // input.
    m_nHoverFace = -1;
    if (!m_bInitialized) OnInitDialog();
    return exec();
}

bool CDlgSetFace::OnInitDialog() {
    m_bInitialized = true;
    LoadPng(m_ImageBack, "Frame\\person_set_face.png");
    LoadPng(m_ImageHover, "Frame\\photo_hover.png");
    LoadPng(m_ImageSelect, "Frame\\photo_show.png");
    LoadButton(m_btOK, "Frame\\btnOk.bmp");
    LoadButton(m_btCancel, "Frame\\btnCancel.bmp");
    LoadButton(m_btClose, "Frame\\FRAME_CLOSE.bmp");
    // Without the skin the sizes are what the missing images give.
    resize(m_ImageBack.GetWidth(), m_ImageBack.GetHeight());
    m_btClose.move(m_ImageBack.GetWidth() - m_btClose.width(), 0);
    if (width() > 0 && height() > 0) {
        QPainterPath path;
        path.addRoundedRect(QRectF(0, 0, width() + 1, height() + 1), 4.5, 4.5);
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
    if (parentWidget() != nullptr)
        move(parentWidget()->window()->frameGeometry().center() - rect().center());
    // Changing a window flag hides a visible widget; here exec shows the dialog afterwards.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    m_btOK.move(120, 327);
    m_btCancel.move(249, 327);
    return true;
}

// The gaps between neighbouring cells, 54 - 49 = 5 pixels across, belong to no face and give -1.
int CDlgSetFace::HitFace(const QPoint& point) const {
    for (int i = 0; i < SET_FACE_COUNT; ++i)
        if (m_rcFace[i].contains(point)) return i;
    return -1;
}

void CDlgSetFace::mouseMoveEvent(QMouseEvent* event) {
    if (m_bDragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_DragOffset);
        return;
    }
    const int hover = HitFace(event->position().toPoint());
    if (hover == m_nHoverFace) return;
    const int old = m_nHoverFace;
    m_nHoverFace = hover;
    // The frames are drawn 4 pixels outside the cell, so the repaint area grows by as much;
    // otherwise traces of the old frame would stay.
    const QMargins grow(kFrameGrow, kFrameGrow, kFrameGrow, kFrameGrow);
    if (old >= 0) update(m_rcFace[old] + grow);
    if (hover >= 0) update(m_rcFace[hover] + grow);
}

void CDlgSetFace::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && HitFace(event->position().toPoint()) < 0) {
        // Outside the faces the borderless window moves with the mouse.
        m_bDragging = true;
        // The offset from the window's corner to the grab point stays fixed during the drag, so
        // the window keeps its place under the cursor.
        m_DragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
    QDialog::mousePressEvent(event);
}

void CDlgSetFace::mouseReleaseEvent(QMouseEvent* event) {
    m_bDragging = false;
    if (event->button() != Qt::LeftButton) return;
    const int face = HitFace(event->position().toPoint());
    if (face < 0 || face == m_nSelectFace) return;
    const int old = m_nSelectFace;
    m_nSelectFace = face;
    const QMargins grow(kFrameGrow, kFrameGrow, kFrameGrow, kFrameGrow);
    if (old >= 0 && old < SET_FACE_COUNT) update(m_rcFace[old] + grow);
    update(m_rcFace[face] + grow);
}

void CDlgSetFace::paintEvent(QPaintEvent*) {
    // The picture is composed off screen and copied once, which avoids flicker. The frames come
    // after the faces and the selection frame last, so it lies on top when both mark the same
    // face.
    QPixmap buffer(size());
    buffer.fill(Qt::white);
    {
        QPainter dc(&buffer);
        m_ImageBack.DrawImage(&dc, 0, 0);
        // The title, white and bold.
        dc.setPen(Qt::white);
        QFont font = this->font();
        font.setBold(true);
        dc.setFont(font);
        dc.drawText(QRect(QPoint(38, 10), QPoint(220, 22)), Qt::AlignLeft | Qt::AlignVCenter, GbkToQString("选择头像"));
        if (IFacekitRes* faces = g_GlobalUnits.GetFacekitRes()) {
            for (int i = 0; i < SET_FACE_COUNT; ++i) faces->DrawFace(&dc, m_rcFace[i].left(), m_rcFace[i].top(), static_cast<WORD>(i));
        }
        if (m_nHoverFace >= 0 && m_nHoverFace < SET_FACE_COUNT)
            m_ImageHover.DrawImage(&dc, m_rcFace[m_nHoverFace].left() - kFrameGrow, m_rcFace[m_nHoverFace].top() - kFrameGrow);
        if (m_nSelectFace >= 0 && m_nSelectFace < SET_FACE_COUNT)
            m_ImageSelect.DrawImage(&dc, m_rcFace[m_nSelectFace].left() - kFrameGrow, m_rcFace[m_nSelectFace].top() - kFrameGrow);
    }
    QPainter(this).drawPixmap(0, 0, buffer);
}

void CDlgSetFace::OnOK() { done(IDOK); }

void CDlgSetFace::OnCancel() {
    m_nSelectFace = -1;
    done(IDCANCEL);
}

void CDlgSetFace::OnClose() { done(IDCANCEL); }

// QDialog calls this for Escape, which therefore ends the dialog like the close button.
void CDlgSetFace::reject() { OnClose(); }
