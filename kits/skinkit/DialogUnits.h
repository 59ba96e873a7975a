#pragma once
// Dialog units to pixels, as Windows converts them: the dialog font's average character width
// (the width of the 52 Latin letters, averaged and rounded) over 4 and its height over 8.

#include <QFont>
#include <QRect>
#include <QString>

class CDialogUnits {
public:
    // A dialog font as a template names it: face and size in points, at the given pixels per inch.
    CDialogUnits(const QString& face, int pointSize, int dpi = 96);
    explicit CDialogUnits(const QFont& font);

    int BaseUnitX() const { return m_nBaseX; }
    int BaseUnitY() const { return m_nBaseY; }
    int ToPixelsX(int dialogUnits) const;
    int ToPixelsY(int dialogUnits) const;
    // (x, y, width, height) in dialog units to a pixel rectangle.
    QRect MapDialogRect(int x, int y, int width, int height) const;
    const QFont& GetFont() const { return m_Font; }

    // The font of a template: the face at MulDiv(points, dpi, 72) pixels.
    static QFont DialogFont(const QString& face, int pointSize, int dpi = 96);

private:
    void Measure();

    QFont m_Font;
    int m_nBaseX = 0;
    int m_nBaseY = 0;
};
