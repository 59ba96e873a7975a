#pragma once
// The user-rights page of the profile dialog: the platform's rights web page over the whole page.

#include "hall/profile/CollocateItem.h"

#include <memory>

class CSetRightBrower;

inline constexpr UINT IDD_USER_RIGHT_VIEW = 316;

class CUserRightView : public CCollocateItem {
public:
    CUserRightView();
    ~CUserRightView() override;

    bool CanLeaveItem() override { return true; }
    bool CheckItem() override { return true; }
    bool ReloadItem() override;

    // Null until the page's window exists.
    CSetRightBrower* GetRightBrower() const { return m_RightBrower.get(); }

protected:
    bool OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void RefreshView();

    // Made with the page's window: a web view only once the page is first shown.
    std::unique_ptr<CSetRightBrower> m_RightBrower;
};
