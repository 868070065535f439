/*
 * A widget that lets two owner-set functions decide drops: one checks a drag as it enters, the
 * other performs the drop, and both accept as a copy.
 */
#include "ui/dropzone.h"

#include <QDragEnterEvent>
#include <QDropEvent>

DropZone::DropZone(QWidget *parent) : QWidget(parent)
{
    setAcceptDrops(true);
}

void DropZone::setDropHandlers(DropCheck canDrop, DropAction drop)
{
    m_canDrop = std::move(canDrop);
    m_drop = std::move(drop);
}

void DropZone::dragEnterEvent(QDragEnterEvent *event)
{
    // Empty functions, as before setDropHandlers runs, make every drag be refused.
    if (m_canDrop && m_canDrop(*event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void DropZone::dropEvent(QDropEvent *event)
{
    if (m_drop && m_drop(*event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}
