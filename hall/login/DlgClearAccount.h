#pragma once
// Asks whether to forget the selected account or every remembered account.

#include "kits/skinkit/SkinDialogEx.h"
#include "kits/skinkit/SkinFrameImages.h"
#include "kits/skinkit/SkinTypes.h"

#include <QIcon>

class QRadioButton;

inline constexpr UINT IDD_CLEAR_ACCOUNT = 318;

class CDlgClearAccount : public CSkinDialogEx {
    Q_OBJECT
public:
    explicit CDlgClearAccount(QWidget* parent = nullptr);

    bool OnInitDialog() override;

    QRadioButton* SelectedRadio() const { return m_pRadioSelected; }
    QRadioButton* AllRadio() const { return m_pRadioAll; }

    BYTE m_bClearSelected = 1;  // 1: the selected account, 0: all of them

protected:
    // With the skin's frame images: the frame, the title image and text, the icon; without
    // them the skinned dialog's own painting.
    void paintEvent(QPaintEvent* event) override;
    void DrawClientArea(QPainter* pDC, const QRect& area) override;

private:
    void DrawIcon(QPainter* pDC) const;

    CSkinFrameImages m_FrameImages;
    QIcon m_hIcon;
    QRadioButton* m_pRadioSelected = nullptr;
    QRadioButton* m_pRadioAll = nullptr;
};
