/*
 * Hosts a browser that follows the window's size and reads the user-rights address from the
 * configuration. The address is only stored in m_szRightUrl, which stays empty when there is no
 * configuration path or no such entry; loading the page is left to the host.
 */
#include "hall/views/SetRightBrower.h"

#include "common/AppConfig.h"
#include "hall/program/GlobalUnits.h"

#include <QResizeEvent>

CSetRightBrower::CSetRightBrower(QWidget* parent) : QWidget(parent), m_Browser(this), m_szRightUrl{}
{
    OnCreate();
}

CSetRightBrower::~CSetRightBrower() = default;

int CSetRightBrower::OnCreate()
{
    m_Browser.setProperty("controlId", IDC_RIGHT_BROWSER);
    m_Browser.setGeometry(0, 0, 0, 0);
    m_Browser.show();
    m_Browser.EnableBrowser(true);
    m_szRightUrl[0] = '\0';
    std::string ini = GetAppConfigPath();
    if (!ini.empty()) {
        std::string right = ReadIniString(ini, SECTION_PLAZA, KEY_PLAZA_RIGHT, "");
        CopyCut(m_szRightUrl, right.c_str());
    }
    return 0;
}

void CSetRightBrower::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_Browser.setGeometry(0, 0, event->size().width(), event->size().height());
}
