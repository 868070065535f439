#pragma once

#include <QSplitter>

// The split between the two panes. It keeps the left pane's share of the width rather than
// its width, so resizing the window keeps the proportion, and holds the share within
// 0.25 … 0.75.
class PaneSplitter : public QSplitter
{
    Q_OBJECT

public:
    static constexpr double minimumFraction = 0.25;
    static constexpr double maximumFraction = 0.75;

    explicit PaneSplitter(QWidget *parent = nullptr);

    double splitFraction() const { return m_fraction; }
    // Clamped into the allowed range.
    void setSplitFraction(double fraction);

protected:
    QSplitterHandle *createHandle() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyFraction();
    void handleMoved(int position);

    double m_fraction = 0.5;
    bool m_applying = false;
};
