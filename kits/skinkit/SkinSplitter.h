#pragma once
// A splitter bar that the user drags. It moves itself within its range (the left edge of a
// vertical bar, the top edge of a horizontal one, in its parent's coordinates) and then tells
// its sink, which lays out the windows beside it.

#include <QWidget>

// Slots: OnSplitterEvent when a drag starts, OnSplitterMoved after each move.
struct ISplitterSink {
    virtual bool OnSplitterEvent() = 0;
    virtual bool OnSplitterMoved() = 0;

protected:
    ~ISplitterSink() = default;
};

enum enSplitterType {
    SplitterType_Vor = 0,  // a vertical bar, dragged left and right
    SplitterType_Hor = 1,  // a horizontal bar, dragged up and down
};

class CSkinSplitter : public QWidget {
    Q_OBJECT
public:
    explicit CSkinSplitter(enSplitterType type = SplitterType_Vor, ISplitterSink* pSink = nullptr,
                           QWidget* parent = nullptr);

    void SetSplitterSink(ISplitterSink* pSink) { m_pSink = pSink; }
    void SetSplitterRange(int nLow, int nHigh);
    void EnableSplitter(bool bEnable);
    bool IsSplitterEnabled() const { return m_bEnabled; }
    enSplitterType GetSplitterType() const { return m_Type; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enSplitterType m_Type;
    ISplitterSink* m_pSink;
    int m_nLow = 0;
    int m_nHigh = 0;
    bool m_bEnabled = true;
    bool m_bDragging = false;
    int m_nGrab = 0;  // where in the bar the drag took hold
};
