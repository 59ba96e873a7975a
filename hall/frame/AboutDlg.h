#pragma once
// The about box: a caption-less modeless box over the skin's background with the hall's file
// version and a link to the maker's page. Created once with the frame, then shown and hidden.

#include "kits/skinkit/SkinImage.h"

#include <QDialog>

#include <string>

class CSkinButton;
class CSkinHyperLink;

inline constexpr UINT IDD_ABOUT = 309;
inline constexpr WORD IDC_ABOUT_CLOSE = 1168;
inline constexpr WORD IDC_ABOUT_LINK = 1169;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    ~CAboutDlg() override;

    bool OnInitDialog();
    // Close, Enter and Escape only hide the box.
    void OnOK();

    CSkinImage m_ImageBack;
    CSkinButton* m_btClose = nullptr;
    std::string m_strVersion;
    CSkinHyperLink* m_LinkAbout = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;
};
