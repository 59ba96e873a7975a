/*
 * Shows a modal box with a text, an optional icon and one to three buttons, and ends with the
 * result of the button pressed. The constructor only decodes the style into an icon, a list of
 * results, a default and an Escape result. OnInitDialog then makes one button for each result and
 * calls Layout, which sizes the box around the wrapped text. The icon is no widget: DrawClientArea
 * paints it in the rectangle that Layout leaves free beside the text.
 */
#include "kits/skinkit/DlgMessageBox.h"

#include "kits/skinkit/SkinButton.h"
#include "kits/skinkit/SkinText.h"
#include "kits/skinkit/SkinWndObject.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kMargin = 18;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 76;
constexpr int kButtonHeight = 26;
constexpr int kButtonGap = 10;

QString ButtonText(int result, bool yesNo) {
    // A yes/no box carries IDCANCEL on its second button, so that result needs the label for No
    // here instead of the one for Cancel.
    if (yesNo && result == IDCANCEL) return QString::fromUtf16(u"否");
    switch (result) {
    case IDOK: return QString::fromUtf16(u"确定");
    case IDCANCEL: return QString::fromUtf16(u"取消");
    case IDABORT: return QString::fromUtf16(u"中止");
    case IDRETRY: return QString::fromUtf16(u"重试");
    case IDIGNORE: return QString::fromUtf16(u"忽略");
    case IDYES: return QString::fromUtf16(u"是");
    default: return QString::fromUtf16(u"否");
    }
}

}  // namespace

CDlgMessageBox::CDlgMessageBox(const tagMesssageBox& box, QWidget* parent)
    : CSkinDialog(IDD, parent),
      m_strText(skin::FromGbk(box.szText, sizeof(box.szText))),
      m_strCaption(skin::FromGbk(box.szCaption, sizeof(box.szCaption))),
      m_nStyle(box.nStyle),
      m_nOptionOne(box.nOptionOne),
      m_nOptionTwo(box.nOptionTwo) {
    const UINT style = static_cast<UINT>(m_nStyle);
    const UINT icon = style & MB_ICONMASK;
    // Any other icon value becomes 0, which means no icon for GetIconRect, Layout and the painting
    // alike.
    m_nIcon = (icon == MB_ICONHAND || icon == MB_ICONQUESTION || icon == MB_ICONEXCLAMATION || icon == MB_ICONASTERISK)
                  ? icon
                  : 0;
    // The buttons of each type; No is 2 where the box has no Cancel button.
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: m_ButtonIds = {IDOK, IDCANCEL}; m_nEscapeResult = IDCANCEL; break;
    // There is no Cancel among these three, so Escape and the close button give Abort.
    case MB_ABORTRETRYIGNORE: m_ButtonIds = {IDABORT, IDRETRY, IDIGNORE}; m_nEscapeResult = IDABORT; break;
    case MB_YESNOCANCEL: m_ButtonIds = {IDYES, IDNO, IDCANCEL}; m_nEscapeResult = IDCANCEL; break;
    case MB_YESNO: m_ButtonIds = {IDYES, IDCANCEL}; m_nEscapeResult = IDCANCEL; break;
    case MB_RETRYCANCEL: m_ButtonIds = {IDRETRY, IDCANCEL}; m_nEscapeResult = IDCANCEL; break;
    default: m_ButtonIds = {IDOK}; m_nEscapeResult = IDOK; break;
    }
    // The default-button bits count in steps of 0x100, so the shift makes an index of them. It is
    // held to the last button: the third as default (0x200) in an OK/Cancel box gives 2, cut to 1,
    // which is Cancel.
    const size_t defaultIndex = std::min<size_t>((style & MB_DEFMASK) >> 8, m_ButtonIds.size() - 1);
    m_nDefaultResult = m_ButtonIds[defaultIndex];
    setWindowTitle(m_strCaption);
    if (m_nOptionOne != 0) setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setModal(true);
}

CDlgMessageBox::~CDlgMessageBox() = default;

bool CDlgMessageBox::OnInitDialog() {
    CSkinDialog::OnInitDialog();
    m_pTextLabel = new QLabel(this);
    m_pTextLabel->setText(m_strText);
    // Plain text keeps anything that looks like markup in the message visible as typed.
    m_pTextLabel->setTextFormat(Qt::PlainText);
    m_pTextLabel->setWordWrap(true);
    m_pTextLabel->setFont(font());
    QPalette palette = m_pTextLabel->palette();
    palette.setColor(QPalette::WindowText, ColorFromRef(CSkinWndObject::m_SkinAttribute.crTextColor));
    m_pTextLabel->setPalette(palette);
    for (int result : m_ButtonIds) {
        auto* button = new CSkinButton(this);
        button->setText(ButtonText(result, (static_cast<UINT>(m_nStyle) & MB_TYPEMASK) == MB_YESNO));
        button->resize(kButtonWidth, kButtonHeight);
        // An auto-default button becomes the dialog's default when it gets the focus; switching
        // that off keeps the default on the button chosen below.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        // Buttons are added in the order of m_ButtonIds, because GetButton pairs the two lists by
        // index.
        m_Buttons.push_back(button);
    }
    // Not null here: the default result was taken from m_ButtonIds, and the loop has just made a
    // button for every entry.
    CSkinButton* def = GetButton(m_nDefaultResult);
    def->setDefault(true);
    def->setFocus();
    // Comes last because Layout places the label and the buttons made above.
    Layout();
    return true;
}

// Gives nullptr for a result the box does not offer, and for every result until OnInitDialog has
// made the buttons.
CSkinButton* CDlgMessageBox::GetButton(int nResult) const {
    for (size_t i = 0; i < m_ButtonIds.size() && i < m_Buttons.size(); ++i)
        if (m_ButtonIds[i] == nResult) return m_Buttons[i];
    return nullptr;
}

QRect CDlgMessageBox::GetIconRect() const {
    if (m_nIcon == 0) return QRect();
    return QRect(kMargin, GetCaptionHeight() + kMargin, kIconSize, kIconSize);
}

void CDlgMessageBox::Layout() {
    const QFontMetrics metrics(font());
    const int textLeft = kMargin + (m_nIcon ? kIconSize + 14 : 0);
    const int buttonsWidth = int(m_ButtonIds.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
    // As wide as the longest line needs, between a box for the buttons and a readable measure.
    int longest = 0;
    for (const QString& line : m_strText.split(u'\n')) longest = std::max(longest, metrics.horizontalAdvance(line));
    // The lower bound must stay below 480, as std::clamp requires. Three buttons take 3 * 86 - 10
    // = 248 pixels, 284 with the margins, so they just pass the minimum of 280; a fourth or wider
    // buttons would raise it further.
    const int width = std::clamp(textLeft + longest + kMargin + 4, std::max(280, buttonsWidth + 2 * kMargin), 480);
    const int textWidth = width - textLeft - kMargin;
    // The height of 10000 is only room to wrap in; the result tells how tall the text is at this
    // width.
    const QRect textBounds = metrics.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, m_strText);
    const int textHeight = std::max(textBounds.height(), m_nIcon ? kIconSize : 0);
    const int top = GetCaptionHeight() + kMargin;
    // Text shorter than the icon is centred beside it: at 16 pixels high it moves down by (32 -
    // 16) / 2 = 8.
    m_pTextLabel->setGeometry(textLeft, top + (m_nIcon && textBounds.height() < kIconSize ? (kIconSize - textBounds.height()) / 2 : 0),
                              textWidth, textBounds.height() + 2);
    const int buttonsTop = top + textHeight + kMargin;
    int x = width - kMargin - buttonsWidth;
    for (CSkinButton* button : m_Buttons) {
        button->move(x, buttonsTop);
        x += kButtonWidth + kButtonGap;
    }
    resize(width, buttonsTop + kButtonHeight + 14);
    if (parentWidget() != nullptr) {
        const QRect owner = parentWidget()->window()->geometry();
        // Needs the final size, so it follows resize. The owner is the parent's top-level window,
        // whose geometry is in screen coordinates, as move expects for a window.
        move(owner.center() - QPoint(this->width() / 2, this->height() / 2));
    }
}

void CDlgMessageBox::DrawClientArea(QPainter* pDC, const QRect& area) {
    CSkinDialog::DrawClientArea(pDC, area);
    const QRect icon = GetIconRect();
    if (icon.isEmpty()) return;
    pDC->save();
    pDC->setRenderHint(QPainter::Antialiasing);
    QColor fill;
    QString mark;
    switch (m_nIcon) {
    case MB_ICONHAND: fill = QColor(205, 56, 48); mark = QString::fromUtf16(u"×"); break;
    case MB_ICONQUESTION: fill = QColor(60, 149, 213); mark = QStringLiteral("?"); break;
    case MB_ICONEXCLAMATION: fill = QColor(232, 162, 32); mark = QStringLiteral("!"); break;
    // Only MB_ICONASTERISK gets here, since a box without an icon has already returned.
    default: fill = QColor(36, 112, 171); mark = QStringLiteral("i"); break;
    }
    pDC->setPen(Qt::NoPen);
    pDC->setBrush(fill);
    if (m_nIcon == MB_ICONEXCLAMATION) {
        QPainterPath triangle;
        triangle.moveTo(icon.center().x(), icon.top() + 1);
        triangle.lineTo(icon.right(), icon.bottom());
        triangle.lineTo(icon.left(), icon.bottom());
        triangle.closeSubpath();
        pDC->drawPath(triangle);
    } else {
        pDC->drawEllipse(icon.adjusted(1, 1, -1, -1));
    }
    QFont glyph = font();
    glyph.setPixelSize(20);
    glyph.setBold(true);
    pDC->setFont(glyph);
    pDC->setPen(Qt::white);
    // Taking 5 pixels off the top lowers the centre by about half of that, which puts the mark in
    // the wider part of the triangle.
    pDC->drawText(icon.adjusted(0, m_nIcon == MB_ICONEXCLAMATION ? 5 : 0, 0, 0), Qt::AlignCenter, mark);
    pDC->restore();
}

void CDlgMessageBox::OnCancel() { done(m_nEscapeResult); }

// The base QDialog::reject would end with 0, which is not the result of any button.
void CDlgMessageBox::reject() { done(m_nEscapeResult); }
