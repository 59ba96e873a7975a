#pragma once
// A child window that hosts one web view over its whole client area; the address of the
// user-rights page comes from AppConfig.ini [PLAZA] "Right". Its host navigates it.

#include "hall/views/HtmlBrowerEx.h"

#include <QWidget>

inline constexpr UINT IDC_RIGHT_BROWSER = 100;

class CSetRightBrower : public QWidget {
public:
    // Creates the window (OnCreate runs) with AppConfig.ini of the running program and user.
    explicit CSetRightBrower(QWidget* parent = nullptr);
    ~CSetRightBrower() override;

    CHtmlBrowerEx m_Browser;
    char m_szRightUrl[260];

protected:
    int OnCreate();
    void resizeEvent(QResizeEvent* event) override;
};
