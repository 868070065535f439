/*
 * Lays out the status line as one row. On the left is the local folder path, elided in the middle;
 * next is the disk summary, elided at the right. Each has a greyed icon, and the two share the
 * spare width equally. The application version comes last. Both labels follow the pane view models
 * through signals, and both are filled once at construction so they are right before any signal
 * arrives.
 */
#include "ui/statusbarview.h"

#include "app/appviewmodel.h"
#include "panes/diskpaneviewmodel.h"
#include "panes/localpaneviewmodel.h"
#include "ui/elidedlabel.h"
#include "ui/iconprovider.h"
#include "ui/uistyle.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>

StatusBarView::StatusBarView(LocalPaneViewModel &local, DiskPaneViewModel &disk, QWidget *parent)
    : QWidget(parent), m_localPath(new ElidedLabel(Qt::ElideMiddle)),
      m_diskInfo(new ElidedLabel(Qt::ElideRight)),
      m_version(new QLabel("v" + QCoreApplication::applicationVersion()))
{
    UiStyle::setBackground(this, UiStyle::Role::windowBackground);
    m_version->setFont(UiStyle::monospaced(9, QFont::Medium));
    QColor faded = UiStyle::color(UiStyle::Role::secondary);
    // The version text is dimmer still: the secondary colour's alpha times 0.8, which is about 0.5
    // given the 0.62 alpha of secondary.
    faded.setAlphaF(faded.alphaF() * 0.8);
    QPalette palette = m_version->palette();
    palette.setColor(QPalette::WindowText, faded);
    m_version->setPalette(palette);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(16);
    // Stretch 1 on both groups splits the spare width evenly; the version label keeps its natural
    // width.
    row->addWidget(labelled("computer", m_localPath), 1);
    row->addWidget(UiStyle::separator(Qt::Vertical, 12));
    row->addWidget(labelled("media-floppy", m_diskInfo), 1);
    row->addWidget(UiStyle::separator(Qt::Vertical, 12));
    row->addWidget(m_version);

    auto showPath = [this, &local] { m_localPath->setText(local.currentPath()); };
    auto showInfo = [this, &disk] { m_diskInfo->setText(disk.diskInfoString()); };
    // The connections use this view as context, so they end when the status bar is destroyed.
    connect(&local, &LocalPaneViewModel::currentPathChanged, this, showPath);
    connect(&disk, &DiskPaneViewModel::diskInfoStringChanged, this, showInfo);
    // The summary is refreshed on entriesChanged as well, not only on its own change signal.
    connect(&disk, &DiskPaneViewModel::entriesChanged, this, showInfo);
    showPath();
    showInfo();
}

QWidget *StatusBarView::labelled(const QString &icon, ElidedLabel *label)
{
    auto *group = new QWidget;
    auto *row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto *image = new QLabel;
    const int size = UiStyle::scaled(12);
    // Disabled mode draws the icon greyed, to match the secondary-coloured text beside it.
    image->setPixmap(IconProvider::icon(icon).pixmap(size, QIcon::Disabled));
    label->setFont(UiStyle::monospaced(10));
    label->setTextColor(UiStyle::color(UiStyle::Role::secondary));
    row->addWidget(image);
    // The label takes the group's spare width, which gives it room to elide into.
    row->addWidget(label, 1);
    return group;
}
