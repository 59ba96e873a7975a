#pragma once
// The skinned message box. The record arrives filled with zeros and then with the texts (GBK),
// the Windows message-box style (icon, buttons, default button) and two options.
//
// DoModal returns the pressed button: IDOK 1, IDCANCEL 2, IDABORT 3, IDRETRY 4, IDIGNORE 5,
// IDYES 6; No is reported as 2 in a yes/no box and as IDNO 7 in a yes/no/cancel box. The close
// button and Escape give Cancel where the box has one, otherwise OK in an OK box and No (2) in a
// yes/no box. Option one set to non-zero keeps the box above other windows; option two is kept
// for the caller and has no effect here.

#include "kits/skinkit/SkinDialog.h"
#include "kits/skinkit/SkinTypes.h"

#include <QString>

#include <vector>

class CSkinButton;
class QLabel;

struct tagMesssageBox {
    int nOptionOne;
    char szText[512];
    char szCaption[32];
    int nStyle;
    int nOptionTwo;
};

class CDlgMessageBox : public CSkinDialog {
    Q_OBJECT
public:
    static constexpr UINT IDD = 0;

    CDlgMessageBox(const tagMesssageBox& box, QWidget* parent = nullptr);
    ~CDlgMessageBox() override;

    bool OnInitDialog() override;

    // The buttons shown, left to right, by result; the result of the default and of Escape.
    const std::vector<int>& GetButtonIds() const { return m_ButtonIds; }
    CSkinButton* GetButton(int nResult) const;
    int GetDefaultResult() const { return m_nDefaultResult; }
    int GetEscapeResult() const { return m_nEscapeResult; }
    const QString& GetText() const { return m_strText; }
    // MB_ICONHAND, MB_ICONQUESTION, MB_ICONEXCLAMATION, MB_ICONASTERISK or 0.
    UINT GetIconKind() const { return m_nIcon; }
    QRect GetIconRect() const;

    void reject() override;

protected:
    void DrawClientArea(QPainter* pDC, const QRect& area) override;
    void OnCancel() override;

private:
    void Layout();

    QString m_strText;
    QString m_strCaption;
    int m_nStyle = 0;
    int m_nOptionOne = 0;
    int m_nOptionTwo = 0;
    UINT m_nIcon = 0;
    std::vector<int> m_ButtonIds;
    std::vector<CSkinButton*> m_Buttons;
    int m_nDefaultResult = IDOK;
    int m_nEscapeResult = IDOK;
    QLabel* m_pTextLabel = nullptr;
};
