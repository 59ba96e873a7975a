#pragma once
// The skin gallery: every image of the skin pack and of the program's resources, and every
// Skinkit widget, live, on one scrolling page.

#include "kits/sharekit/ResData.h"

#include <QScrollArea>

class QVBoxLayout;
class QWidget;

class CGalleryWindow : public QScrollArea {
    Q_OBJECT
public:
    explicit CGalleryWindow(CResData& pack, QWidget* parent = nullptr);

    // The whole page, as tall as its content.
    QWidget* GetPage() const { return m_pPage; }

private:
    void AddTitle(const QString& text);
    void AddWidgets();
    void AddDialogs();
    void AddImages(const QString& title, const QStringList& names, bool fromPack);

    CResData& m_Pack;
    QWidget* m_pPage = nullptr;
    QVBoxLayout* m_pLayout = nullptr;
};
