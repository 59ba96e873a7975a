/*
 * Loads the frame pictures and paints a window border from corners and stretched edges, with the
 * title picture drawn separately. Loading is all or nothing: one piece that is missing or cannot
 * be decoded clears the load info of them all, and m_bLoaded stays false. Both draw methods then
 * do nothing, so Load has to succeed first.
 */
#include "kits/skinkit/SkinFrameImages.h"

#include "kits/skinkit/SkinWndObject.h"

const char* CSkinFrameImages::PieceName(Piece piece) {
    static const char* const names[PieceCount] = {
        "Frame\\SkinDlgTL.bmp", "Frame\\SkinDlgTM.bmp", "Frame\\SkinDlgTR.bmp", "Frame\\SkinDlgML.bmp",   "Frame\\SkinDlgMR.bmp",
        "Frame\\SkinDlgBL.bmp", "Frame\\SkinDlgBM.bmp", "Frame\\SkinDlgBR.bmp", "Frame\\SkinDlgTitle.png"};
    // An index outside the table gives an empty name instead of a read past its end.
    return piece >= 0 && piece < PieceCount ? names[piece] : "";
}

bool CSkinFrameImages::Load() {
    m_bLoaded = false;
    for (int i = 0; i < PieceCount; ++i) {
        unsigned long size = 0;
        unsigned char* bytes = CSkinWndObject::ReadSkinData(PieceName(static_cast<Piece>(i)), size);
        if (bytes == nullptr) {
            for (CSkinImage& image : m_Images) image.RemoveLoadInfo();
            return false;
        }
        // Drawn on every paint: decoded once and kept.
        m_Images[i].SetLoadInfo(bytes, static_cast<long>(size), true);
        // A trial lock, so a bad picture fails the load here and not in the middle of painting.
        const bool decoded = m_Images[i].LockResource();
        m_Images[i].UnLockResource();
        if (!decoded) {
            for (CSkinImage& image : m_Images) image.RemoveLoadInfo();
            return false;
        }
    }
    m_bLoaded = true;
    return true;
}

void CSkinFrameImages::DrawFrame(QPainter* pDC, int width, int height) const {
    if (!m_bLoaded || pDC == nullptr) return;
    const CSkinImage& tl = m_Images[TopLeft];
    const CSkinImage& top = m_Images[Top];
    const CSkinImage& tr = m_Images[TopRight];
    const CSkinImage& left = m_Images[Left];
    const CSkinImage& right = m_Images[Right];
    const CSkinImage& bl = m_Images[BottomLeft];
    const CSkinImage& bottom = m_Images[Bottom];
    const CSkinImage& br = m_Images[BottomRight];
    // The order matters. Each edge runs on to the far side, and the corner there is drawn over its
    // end: at width 400 with a top-left piece 10 wide, the top strip covers x = 10 to 399 and the
    // top-right piece then covers its last part. The middle is left unpainted.
    tl.BitBlt(pDC, 0, 0);
    top.StretchBlt(pDC, tl.GetWidth(), 0, width - tl.GetWidth(), top.GetHeight());
    tr.BitBlt(pDC, width - tr.GetWidth(), 0);
    left.StretchBlt(pDC, 0, tl.GetHeight(), left.GetWidth(), height - tl.GetHeight());
    right.StretchBlt(pDC, width - right.GetWidth(), tr.GetHeight(), right.GetWidth(), height - tr.GetHeight());
    bl.BitBlt(pDC, 0, height - bl.GetHeight());
    bottom.StretchBlt(pDC, bl.GetWidth(), height - bottom.GetHeight(), width - bl.GetWidth(), bottom.GetHeight());
    br.BitBlt(pDC, width - br.GetWidth(), height - br.GetHeight());
}

void CSkinFrameImages::DrawTitle(QPainter* pDC, int x, int y) const {
    if (m_bLoaded && pDC != nullptr) m_Images[Title].BitBlt(pDC, x, y);
}
