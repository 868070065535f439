/*
 * Declares a drop-accepting widget whose decisions are made by two functions given through
 * setDropHandlers; until that call every drag is refused.
 */
#pragma once

#include <QWidget>
#include <functional>

class QMimeData;

// A plain area that takes drops the owner's functions accept.
class DropZone : public QWidget
{
    Q_OBJECT

public:
    using DropCheck = std::function<bool(const QMimeData &)>;
    using DropAction = std::function<bool(const QMimeData &)>;

    explicit DropZone(QWidget *parent = nullptr);
    void setDropHandlers(DropCheck canDrop, DropAction drop);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    DropCheck m_canDrop;
    DropAction m_drop;
};
