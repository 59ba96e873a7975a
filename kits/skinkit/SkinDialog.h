#pragma once
// A borderless skinned dialog: it paints its own caption band, title and frame, carries a close
// button at the top right and is dragged by its caption band. Geometry given in dialog units is
// converted with the dialog font (MapDialogRect), as the templates are laid out.

#include "kits/skinkit/DialogUnits.h"
#include "platform/Types.h"

#include <QDialog>
#include <QPoint>

class CSkinButton;

class CSkinDialog : public QDialog {
    Q_OBJECT
public:
    explicit CSkinDialog(UINT nIDTemplate, QWidget* parent = nullptr);
    ~CSkinDialog() override;

    UINT GetTemplateId() const { return m_nIDTemplate; }

    // Builds the dialog once: the close button and its face. Subclasses call the base first.
    virtual bool OnInitDialog();
    // Runs OnInitDialog once without showing the window (a modeless dialog).
    bool Create();
    // Runs OnInitDialog once, then shows the dialog modally; the result of EndDialog.
    int DoModal();
    void EndDialog(int nResult) { done(nResult); }

    // The template's font, e.g. ("宋体", 9) or ("MS Shell Dlg", 8).
    void SetDialogFont(const QString& face, int pointSize);
    QRect MapDialogRect(int x, int y, int width, int height) const;
    const CDialogUnits& GetDialogUnits() const { return m_DialogUnits; }

    int GetCaptionHeight() const { return m_nCaptionHeight; }
    void SetCaptionHeight(int nHeight);
    CSkinButton* GetCloseButton() const { return m_pCloseButton; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    // The caption band with the title, the frame lines; then the client area.
    virtual void DrawSkinFrame(QPainter* pDC);
    virtual void DrawClientArea(QPainter* pDC, const QRect& area);
    // The close button; by default the dialog's cancel.
    virtual void OnCancel();
    QRect GetClientArea() const;

private:
    void PlaceCloseButton();

    UINT m_nIDTemplate;
    bool m_bInitialized = false;
    int m_nCaptionHeight = 28;
    CDialogUnits m_DialogUnits;
    CSkinButton* m_pCloseButton = nullptr;
    bool m_bDragging = false;
    QPoint m_ptDragOffset;
};
