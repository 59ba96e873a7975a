#pragma once
// The face picker: 25 face pictures in a grid; the caller sets m_nSelectFace before DoModal and
// reads it after.

#include "kits/skinkit/PngImage.h"
#include "kits/skinkit/SkinButton.h"
#include "platform/Types.h"

#include <QDialog>
#include <QRect>

inline constexpr UINT IDD_SET_FACE = 305;
inline constexpr int IDC_SET_FACE_OK = 1165;
inline constexpr int IDC_SET_FACE_CANCEL = 1167;
inline constexpr int IDC_SET_FACE_CLOSE = 1168;
inline constexpr int SET_FACE_COUNT = 25;

class CDlgSetFace : public QDialog {
public:
    explicit CDlgSetFace(QWidget* parent = nullptr);
    ~CDlgSetFace() override;

    int DoModal();
    // The face cell under a point of the dialog, -1 for none.
    int HitFace(const QPoint& point) const;
    QWidget* GetControl(int nControlID);

    int m_nSelectFace = -1;
    int m_nHoverFace = -1;
    QRect m_rcFace[SET_FACE_COUNT];

    void OnOK();
    void OnCancel();
    void OnClose();

protected:
    bool OnInitDialog();
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void reject() override;

private:
    CPngImage m_ImageBack;
    CPngImage m_ImageHover;
    CPngImage m_ImageSelect;
    CSkinButton m_btOK;
    CSkinButton m_btCancel;
    CSkinButton m_btClose;
    bool m_bInitialized = false;
    bool m_bDragging = false;
    QPoint m_DragOffset;
};
