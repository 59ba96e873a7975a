#pragma once
// Draws the users' face pictures: flat, calm portraits on a tinted tile, 49 x 49 pixels each.

#include <QColor>
#include <QPainter>

class CFacePainter {
public:
    static constexpr int kSize = 49;
    static int FaceCount();
    // Paints face `face` (0 .. FaceCount() - 1) with its top left corner at (x, y); nothing is
    // painted outside that square.
    static void Draw(QPainter& painter, int x, int y, int face);
};
