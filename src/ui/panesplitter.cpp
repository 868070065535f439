/*
 * A horizontal two-pane splitter that stores the left pane's share of its width instead of a pixel
 * size. setSplitFraction and every resize turn that share into pane sizes in applyFraction. A drag
 * by the user goes the other way: splitterMoved reaches handleMoved, which derives the share from
 * the handle position. m_applying keeps the sizes that applyFraction sets from being read back as
 * a move by the user. The handle class paints its own grip and ignores small pointer movements.
 */
#include "ui/panesplitter.h"

#include "ui/uistyle.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// The handle: a bar in the separator colour with three short strokes at its centre. A drag
// only starts once the pointer has moved far enough, so a click never shifts the split.
class PaneSplitterHandle : public QSplitterHandle
{
public:
    // Measured only along the global x axis in pixels; vertical movement never counts.
    static constexpr int dragThreshold = 10;

    PaneSplitterHandle(Qt::Orientation orientation, QSplitter *parent)
        : QSplitterHandle(orientation, parent)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), UiStyle::color(UiStyle::Role::separator));
        painter.setPen(UiStyle::color(UiStyle::Role::tertiary));
        const QPoint centre = rect().center();
        const int half = UiStyle::scaled(4);
        for (int dx : {-2, 0, 2})
            painter.drawLine(centre.x() + dx, centre.y() - half, centre.x() + dx,
                             centre.y() + half);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        m_pressX = event->globalPosition().x();
        m_dragging = false;
        QSplitterHandle::mousePressEvent(event);
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        // Once the threshold has been passed, the drag stays live even if the pointer returns
        // close to where it was pressed.
        if (!m_dragging && qAbs(event->globalPosition().x() - m_pressX) < dragThreshold)
            return;
        m_dragging = true;
        QSplitterHandle::mouseMoveEvent(event);
    }

private:
    qreal m_pressX = 0;
    bool m_dragging = false;
};

} // namespace

PaneSplitter::PaneSplitter(QWidget *parent) : QSplitter(Qt::Horizontal, parent)
{
    setHandleWidth(5);
    // Neither pane can collapse to zero width.
    setChildrenCollapsible(false);
    connect(this, &QSplitter::splitterMoved, this,
            [this](int position, int) { handleMoved(position); });
}

void PaneSplitter::setSplitFraction(double fraction)
{
    m_fraction = qBound(minimumFraction, fraction, maximumFraction);
    applyFraction();
}

QSplitterHandle *PaneSplitter::createHandle()
{
    return new PaneSplitterHandle(orientation(), this);
}

void PaneSplitter::resizeEvent(QResizeEvent *event)
{
    QSplitter::resizeEvent(event);
    applyFraction();
}

void PaneSplitter::applyFraction()
{
    if (count() < 2)
        return;
    const int available = width() - handleWidth();
    // The left size is a share of the whole width, handle included, and the right pane gets the
    // rest after the handle: a width of 805 at 0.5 gives a left size of qRound(402.5) = 403 and a
    // right size of 800 - 403 = 397.
    const int left = qRound(m_fraction * width());
    m_applying = true;
    setSizes({left, qMax(0, available - left)});
    m_applying = false;
}

void PaneSplitter::handleMoved(int position)
{
    // A zero width is skipped to avoid dividing by it.
    if (m_applying || width() <= 0)
        return;
    // A handle dragged to position 100 in a width of 800 gives 0.125, which is clamped to 0.25, so
    // applyFraction moves the handle back to 200.
    const double wanted = double(position) / width();
    m_fraction = qBound(minimumFraction, wanted, maximumFraction);
    if (wanted != m_fraction)
        applyFraction();
}
