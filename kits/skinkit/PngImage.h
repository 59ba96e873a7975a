#pragma once
// A PNG skin image, drawn alpha-blended. It decodes its bytes at load and keeps no pointer to them.

#include <QImage>

class QPainter;

class CPngImage {
public:
    CPngImage() = default;

    bool LoadImage(const void* pBytes, long lSize);
    void DestroyImage() { m_Image = QImage(); }
    bool IsNull() const { return m_Image.isNull(); }

    int GetWidth() const { return m_Image.width(); }
    int GetHeight() const { return m_Image.height(); }
    const QImage& GetImage() const { return m_Image; }

    // At its own size; a part of cx x cy from (srcX, srcY); a part of srcCx x srcCy stretched to cx x cy.
    bool DrawImage(QPainter* pDC, int x, int y) const;
    bool DrawImage(QPainter* pDC, int x, int y, int cx, int cy, int srcX, int srcY) const;
    bool DrawImage(QPainter* pDC, int x, int y, int cx, int cy, int srcX, int srcY, int srcCx, int srcCy) const;

private:
    QImage m_Image;
};
