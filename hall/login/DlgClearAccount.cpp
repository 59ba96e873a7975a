#include "hall/login/DlgClearAccount.h"

#include "platform/Module.h"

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
    m_bClearSelected = 1;

    connect(ok, &QPushButton::clicked, this, [this] { EndDialog(IDOK); });
    connect(cancel, &QPushButton::clicked, this, [this] { EndDialog(IDCANCEL); });
    connect(m_pRadioSelected, &QRadioButton::clicked, this, [this] { m_bClearSelected = 1; });
    connect(m_pRadioAll, &QRadioButton::clicked, this, [this] { m_bClearSelected = 0; });

    m_hIcon = QIcon(QString::fromStdString(GetProgramFolder() + "Res/MessageBox/Information.ico"));
    return true;
}

void CDlgClearAccount::DrawClientArea(QPainter* pDC, const QRect& area) {
    CSkinDialogEx::DrawClientArea(pDC, area);
    if (!m_hIcon.isNull()) m_hIcon.paint(pDC, QRect(20, 50, 32, 32));
}
