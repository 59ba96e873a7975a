#pragma once
// A page of a settings dialog shown by a CCollocateBar. The page is a child widget of the owner
// dialog; its window is created on first use (Create). Return and Escape inside a page act on
// the owner dialog: they post its OK or Cancel command instead of closing the page.

#include "platform/Types.h"

#include <QDialog>

class CCollocateItem : public QDialog {
public:
    explicit CCollocateItem(UINT nIDTemplate);
    ~CCollocateItem() override;

    // Which row of the bar's image this page's button uses.
    BYTE m_cbImageIndex = 0;

    // Asked before another page is shown; false keeps this page.
    virtual bool CanLeaveItem() = 0;
    virtual bool CheckItem() = 0;
    // Refills the page from its data.
    virtual bool ReloadItem() = 0;

    // Creates the page's window as a child of parent (once) and runs OnInitDialog.
    bool Create(QWidget* parent);
    bool HasWindow() const { return m_bCreated; }
    UINT GetTemplateId() const { return m_nIDTemplate; }

protected:
    virtual bool OnInitDialog() { return true; }
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void accept() override;
    void reject() override;

private:
    UINT m_nIDTemplate;
    bool m_bCreated = false;
};
