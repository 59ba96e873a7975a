#pragma once
// Joins the web side (the tab strip and the home page, which sit above the hall's core) to the
// plaza view and to the main frame: builds them under the view, answers the strip as its host
// and fills the frame's links. A child object of the view; the program installs it at start.

#include "hall/plaza/PlazaViewItem.h"
#include "hall/views/IControlBarHost.h"

#include <QObject>

#include <memory>

class CDlgControlBar;
class CHomePageLogin;
class CRoomViewItem;

class CPlazaWebBinding : public QObject, public IControlBarHost {
public:
    explicit CPlazaWebBinding(CPlazaViewItem& view);
    ~CPlazaWebBinding() override;

    // Makes every plaza view build its web side this way.
    static void Install();

    // IControlBarHost
    QWidget* GetPlazaWindow() override;
    CRoomViewItem* GetHomePage() override { return m_pHomePage; }
    void SetRoomActive(bool bRoomActive) override { m_View.m_bRoomActive = bRoomActive ? 1 : 0; }
    void LayoutForPlaza(int cx, int cy) override { m_View.LayoutForPlaza(cx, cy); }
    void LayoutForRoom(int cx, int cy) override { m_View.LayoutForRoom(cx, cy); }

    CDlgControlBar* GetControlBar() const { return m_pControlBar; }
    CPlazaViewItem::WebParts MakeWebParts();

private:
    void LinkFrame();

    CPlazaViewItem& m_View;
    CRoomViewItem* m_pHomePage = nullptr;   // a child window of the view
    CDlgControlBar* m_pControlBar = nullptr;  // a child window of the view
    std::unique_ptr<CHomePageLogin> m_pHomePageLogin;  // the web login of the home page
};
