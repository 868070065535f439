#pragma once

#include <QWidget>

class QLabel;
class QSplitter;

// The strip above the panes with each pane's icon and title. Its halves follow the split
// between the panes, so that each title stays above its own pane.
class PaneHeaderStrip : public QWidget
{
    Q_OBJECT

public:
    PaneHeaderStrip(QSplitter &panes, const QString &localIcon, const QString &diskIcon,
                    QWidget *parent = nullptr);

    QLabel *localTitle() const { return m_localTitle; }
    QLabel *diskTitle() const { return m_diskTitle; }
    // The width of the half above the left pane.
    int localWidth() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followPanes();

    QSplitter &m_panes;
    QLabel *m_localTitle;
    QLabel *m_diskTitle;
    QWidget *m_localHalf;
    QWidget *m_divider;
};
