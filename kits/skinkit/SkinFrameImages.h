#pragma once
// The eight frame images and the title image of skinned dialogs, read from the skin pack
// ("Frame\SkinDlgTL.bmp" ... "Frame\SkinDlgTitle.png"). A dialog that paints its own frame draws
// them with DrawFrame; without the pack (or with one that lacks a piece) nothing is loaded.

#include "kits/skinkit/SkinImage.h"

class QPainter;

class CSkinFrameImages {
public:
    enum Piece { TopLeft, Top, TopRight, Left, Right, BottomLeft, Bottom, BottomRight, Title, PieceCount };

    CSkinFrameImages() = default;
    CSkinFrameImages(const CSkinFrameImages&) = delete;
    CSkinFrameImages& operator=(const CSkinFrameImages&) = delete;

    static const char* PieceName(Piece piece);

    // Loads every piece from the current skin pack; false (and nothing loaded) when one is missing
    // or cannot be decoded.
    bool Load();
    bool IsLoaded() const { return m_bLoaded; }
    const CSkinImage& Image(Piece piece) const { return m_Images[piece]; }

    // The frame over a window of that size: the top-left corner at (0, 0), the top edge stretched
    // to the right edge, the top-right corner, the left and right edges stretched from below their
    // corners to the bottom, the bottom-left corner, the bottom edge, the bottom-right corner
    // (later corners cover the ends of the edges).
    void DrawFrame(QPainter* pDC, int width, int height) const;
    // The title image at (x, y).
    void DrawTitle(QPainter* pDC, int x, int y) const;

private:
    CSkinImage m_Images[PieceCount];
    bool m_bLoaded = false;
};
