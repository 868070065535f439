/*
 * A tree view used as a flat list, whose mouse handlers replace Qt's: presses, moves and releases
 * are tracked by row and reported as rowClicked, rowDragStarted and rowActivated, and Qt's own
 * selection on click never runs. Drop checks, drops and context menus call functions the pane
 * installs through setDropHandlers and setMenuFillers. rowAt maps any point off the rows, and
 * every point while the rows are hidden, to backgroundRow. A child of the viewport, kept at the
 * viewport's size, covers the rows with either a busy bar or placeholder text. The drop target and
 * the keyboard focus drive extra painting: a wash and outline on a row, an outline round the list,
 * and a focus bar.
 */
#include "ui/panelistview.h"

#include "ui/uistyle.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// When Ctrl and Shift are both held, the click toggles.
selectionrules::ClickModifier clickModifier(Qt::KeyboardModifiers modifiers)
{
    // Ctrl is where the Command key's role lies on this desktop.
    if (modifiers & Qt::ControlModifier)
        return selectionrules::ClickModifier::toggle;
    if (modifiers & Qt::ShiftModifier)
        return selectionrules::ClickModifier::extend;
    return selectionrules::ClickModifier::none;
}

} // namespace

PaneListView::PaneListView(QWidget *parent)
    : QTreeView(parent), m_overlay(new QWidget(viewport())), m_placeholder(new QLabel),
      m_progress(new QProgressBar)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    // Extended selection still governs keyboard selection, since mouse presses never reach the
    // base handler.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    // Long names keep their extension in sight.
    setTextElideMode(Qt::ElideMiddle);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(true);
    header()->setHighlightSections(false);

    // The selection is drawn as a light wash of the accent colour, text keeps its colour.
    QPalette palette = this->palette();
    // The accent at 20% opacity is set for both Active and Inactive, so the selection looks the
    // same when the window loses focus.
    QColor wash = UiStyle::color(UiStyle::Role::accent);
    wash.setAlphaF(0.2);
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, wash);
        palette.setColor(group, QPalette::HighlightedText, palette.color(QPalette::Text));
    }
    setPalette(palette);

    m_overlay->setAutoFillBackground(true);
    m_overlay->hide();
    m_placeholder->setFont(UiStyle::font(13));
    UiStyle::setTextRole(m_placeholder, UiStyle::Role::tertiary);
    // A range of 0 to 0 turns the bar into an indeterminate busy indicator.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedWidth(UiStyle::scaled(120));
    auto *layout = new QVBoxLayout(m_overlay);
    layout->addStretch();
    layout->addWidget(m_placeholder, 0, Qt::AlignCenter);
    layout->addWidget(m_progress, 0, Qt::AlignCenter);
    layout->addStretch();

    // Qt reports Return on the current row as activated; double clicks come through
    // mouseDoubleClickEvent instead, because the base mouse handlers never run.
    connect(this, &QAbstractItemView::activated, this,
            [this](const QModelIndex &index) { emit rowActivated(index.row()); });
}

void PaneListView::setModel(QAbstractItemModel *model)
{
    QTreeView::setModel(model);
    // QTreeView::setModel creates a new selection model, so the connection has to be made again
    // after each model is set.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_selectingRows)
            emit selectionEdited();
    });
}

void PaneListView::selectRows(const QItemSelection &selection)
{
    // The flag is cleared right after the synchronous select, so only the signals emitted inside
    // that call are held back.
    m_selectingRows = true;
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_selectingRows = false;
}

void PaneListView::setDropHandlers(DropCheck canDrop, DropAction drop)
{
    m_canDrop = std::move(canDrop);
    m_drop = std::move(drop);
}

void PaneListView::setMenuFillers(RowMenuFiller fillRowMenu,
                                  BackgroundMenuFiller fillBackgroundMenu)
{
    m_fillRowMenu = std::move(fillRowMenu);
    m_fillBackgroundMenu = std::move(fillBackgroundMenu);
}

void PaneListView::setFixedColumnWidths(const QList<int> &widths)
{
    header()->setStretchLastSection(false);
    header()->setFont(UiStyle::font(UiStyle::Text::caption));
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Columns 1 to n take widths[0] to widths[n-1]: widths {60, 80} make column 1 scaled(60)+12
    // wide and column 2 scaled(80)+12 wide, while column 0 stretches.
    for (int column = 1; column <= widths.size(); ++column) {
        header()->setSectionResizeMode(column, QHeaderView::Fixed);
        header()->resizeSection(column, UiStyle::scaled(widths[column - 1]) + 12);
    }
}

void PaneListView::setBackgroundOutline(const QColor &color, int radius)
{
    m_outlineColor = color;
    m_outlineRadius = radius;
}

void PaneListView::setContent(Content content)
{
    m_content = content;
    m_overlay->setVisible(content != Content::rows);
    m_placeholder->setVisible(content == Content::placeholder);
    m_progress->setVisible(content == Content::loading);
    // The overlay is sized here as well as in resizeEvent, so it covers the current viewport as
    // soon as it appears.
    m_overlay->setGeometry(viewport()->rect());
}

void PaneListView::showListing(bool loading, bool empty)
{
    // Loading wins, so loading with empty set still shows the busy bar.
    setContent(loading ? Content::loading : empty ? Content::placeholder : Content::rows);
}

void PaneListView::setPlaceholderText(const QString &text)
{
    m_placeholder->setText(text);
}

QString PaneListView::placeholderText() const
{
    return m_placeholder->text();
}

int PaneListView::rowAt(const QPoint &viewportPos) const
{
    const QModelIndex index = indexAt(viewportPos);
    // While the overlay hides the rows, every point counts as background, so clicks, menus and
    // drops never reach a row nobody can see.
    return index.isValid() && m_content == Content::rows ? index.row() : backgroundRow;
}

void PaneListView::setDropRow(int row)
{
    if (row == m_dropRow)
        return;
    m_dropRow = row;
    viewport()->update();
}

void PaneListView::reset()
{
    // The position is saved before the base reset, so placeAfterListing can restore it.
    m_scrollBeforeReset = verticalScrollBar()->value();
    QTreeView::reset();
    // A press made before the new rows would otherwise be matched on release against a different
    // row at the same index.
    m_pressRow = noRow;
    setDropRow(noRow);
}

void PaneListView::placeAfterListing(bool keepScrollPosition)
{
    // The scroll range follows the new rows only once they are laid out.
    doItemsLayout();
    const QModelIndexList selected = selectionModel()->selectedRows();
    // Keeping the scroll position wins over the selection.
    if (keepScrollPosition)
        verticalScrollBar()->setValue(m_scrollBeforeReset);
    else if (!selected.isEmpty())
        scrollTo(selected.constFirst(), QAbstractItemView::PositionAtCenter);
    else
        scrollToTop();
}

void PaneListView::mousePressEvent(QMouseEvent *event)
{
    // The focus is taken for every button, right and middle included.
    setFocus(Qt::MouseFocusReason);
    m_dragStarted = false;
    if (event->button() != Qt::LeftButton) {
        m_pressRow = noRow;
        return;
    }
    m_pressPos = event->position().toPoint();
    const int row = rowAt(m_pressPos);
    // A press on the background stores noRow, so it can never start a drag or a click.
    m_pressRow = row >= 0 ? row : noRow;
    if (row >= 0)
        selectionModel()->setCurrentIndex(model()->index(row, 0), QItemSelectionModel::NoUpdate);
}

void PaneListView::mouseMoveEvent(QMouseEvent *event)
{
    // At most one drag starts per press.
    if (m_pressRow < 0 || m_dragStarted || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint moved = event->position().toPoint() - m_pressPos;
    if (moved.manhattanLength() < QApplication::startDragDistance())
        return;
    m_dragStarted = true;
    const int row = m_pressRow;
    // Clearing the press row, together with m_dragStarted, keeps the release after a drag from
    // emitting a click.
    m_pressRow = noRow;
    emit rowDragStarted(row);
}

void PaneListView::mouseReleaseEvent(QMouseEvent *event)
{
    const int row = m_pressRow;
    m_pressRow = noRow;
    // A click counts only when it is released over the row it was pressed on: pressing row 3 and
    // releasing over row 4 emits nothing.
    if (row >= 0 && !m_dragStarted && rowAt(event->position().toPoint()) == row)
        emit rowClicked(row, clickModifier(event->modifiers()));
}

void PaneListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The double click stands in for the second press, and clearing the press row means the second
    // release emits no rowClicked.
    m_pressRow = noRow;
    const int row = rowAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && row >= 0)
        emit rowActivated(row);
}

void PaneListView::contextMenuEvent(QContextMenuEvent *event)
{
    // The keys that ask for a menu are handled as keys: the platform's own event for the
    // Menu key would open a second one.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        event->accept();
        return;
    }
    // The global position is mapped into the viewport because rowAt takes viewport coordinates.
    const int row = rowAt(viewport()->mapFromGlobal(event->globalPos()));
    // The menu acts on what it was opened over: a row outside the selection becomes it.
    if (row >= 0 && !selectionModel()->isRowSelected(row))
        emit rowClicked(row, selectionrules::ClickModifier::none);
    QMenu menu;
    // When no filler exists for the kind of place clicked, no menu opens at all.
    if (row == backgroundRow && m_fillBackgroundMenu)
        m_fillBackgroundMenu(menu);
    else if (row != backgroundRow && m_fillRowMenu)
        m_fillRowMenu(menu, row);
    else
        return;
    menu.exec(event->globalPos());
}

int PaneListView::fillKeyboardMenu(QMenu &menu)
{
    const QModelIndexList selected = selectionModel()->selectedRows();
    int row = backgroundRow;
    if (!selected.isEmpty() && m_content == Content::rows) {
        const bool currentSelected =
            currentIndex().isValid() && selectionModel()->isRowSelected(currentIndex().row());
        // With rows 2 and 5 selected, a current row of 5 gives 5; a current row of 7, which is not
        // selected, gives 2.
        row = currentSelected ? currentIndex().row() : selected.first().row();
    }
    if (row == backgroundRow && m_fillBackgroundMenu)
        m_fillBackgroundMenu(menu);
    else if (row != backgroundRow && m_fillRowMenu)
        m_fillRowMenu(menu, row);
    return row;
}

void PaneListView::showKeyboardMenu()
{
    QMenu menu;
    const int row = fillKeyboardMenu(menu);
    // A filler that added nothing, or no filler at all, shows no menu.
    if (menu.isEmpty())
        return;
    // Over the background the menu opens at the viewport's top-left corner; for a row, the row is
    // first scrolled into view and the menu opens under its bottom-left corner.
    QPoint at = viewport()->rect().topLeft();
    if (row != backgroundRow) {
        scrollTo(model()->index(row, 0));
        at = visualRect(model()->index(row, 0)).bottomLeft();
    }
    menu.exec(viewport()->mapToGlobal(at));
}

void PaneListView::keyPressEvent(QKeyEvent *event)
{
    // Shift must be the only modifier, so Ctrl+Shift+F10 goes on to the base handler.
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if (event->key() == Qt::Key_Menu || shiftF10) {
        showKeyboardMenu();
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

bool PaneListView::focusNextPrevChild(bool next)
{
    // A hidden or disabled partner falls back to Qt's usual focus chain.
    if (m_tabPartner && m_tabPartner->isVisible() && m_tabPartner->isEnabled()) {
        m_tabPartner->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return QTreeView::focusNextPrevChild(next);
}

void PaneListView::focusInEvent(QFocusEvent *event)
{
    QTreeView::focusInEvent(event);
    // The repaint adds or removes the focus bar.
    viewport()->update();
}

void PaneListView::focusOutEvent(QFocusEvent *event)
{
    QTreeView::focusOutEvent(event);
    viewport()->update();
}

void PaneListView::dragEnterEvent(QDragEnterEvent *event)
{
    // Reusing the move handler sets the drop row and the action for the entry point.
    dragMoveEvent(event);
    // An entry refused here would stop the moves that follow, so a drag entering over a row
    // that refuses it could never reach one that takes it: each move decides instead.
    event->accept();
}

void PaneListView::dragMoveEvent(QDragMoveEvent *event)
{
    const int row = rowAt(event->position().toPoint());
    // Without a check function every drop is refused, and an accepted drop is always a copy.
    if (m_canDrop && m_canDrop(*event->mimeData(), row)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        setDropRow(row);
    } else {
        event->ignore();
        setDropRow(noRow);
    }
}

void PaneListView::dragLeaveEvent(QDragLeaveEvent *)
{
    setDropRow(noRow);
}

void PaneListView::dropEvent(QDropEvent *event)
{
    const int row = rowAt(event->position().toPoint());
    // The highlight is cleared before the handler runs, so it goes away whether or not the drop
    // succeeds.
    setDropRow(noRow);
    if (m_drop && m_drop(*event->mimeData(), row)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void PaneListView::paintEvent(QPaintEvent *event)
{
    QTreeView::paintEvent(event);
    QPainter painter(viewport());
    // The focus bar is 2 scaled points high and is drawn after the base paint, so it lies over the
    // top rows.
    if (hasFocus())
        painter.fillRect(QRect(0, 0, viewport()->width(), UiStyle::scaled(2)),
                         UiStyle::color(UiStyle::Role::accent));
    // The outline is drawn only while a drag targets the background and a valid colour has been
    // set; the default invalid QColor means no outline.
    if (m_dropRow != backgroundRow || !m_outlineColor.isValid())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_outlineColor, 2));
    // The 1-pixel inset keeps the 2-pixel pen inside the viewport.
    painter.drawRoundedRect(QRectF(viewport()->rect()).adjusted(1, 1, -1, -1), m_outlineRadius,
                            m_outlineRadius);
}

void PaneListView::resizeEvent(QResizeEvent *event)
{
    QTreeView::resizeEvent(event);
    m_overlay->setGeometry(viewport()->rect());
}

void PaneListView::drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                           const QModelIndex &index) const
{
    // The wash is painted before the base row, so the row's text and selection are drawn over it.
    const bool targeted = index.row() == m_dropRow;
    QColor accent = UiStyle::color(UiStyle::Role::accent);
    if (targeted) {
        QColor wash = accent;
        wash.setAlphaF(0.15);
        painter->fillRect(option.rect, wash);
    }
    QTreeView::drawRow(painter, option, index);

    // Save and restore keep the pen and antialiasing from leaking into the rows painted after this
    // one.
    painter->save();
    painter->setPen(UiStyle::color(UiStyle::Role::separator));
    // The separator line runs along the row's bottom, starting 36 scaled points in from the left.
    const int indent = UiStyle::scaled(36);
    painter->drawLine(option.rect.left() + indent, option.rect.bottom(), option.rect.right(),
                      option.rect.bottom());
    if (targeted) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(accent, 2));
        // The outline is inset 3 pixels at the sides and 1 pixel at the top and bottom, so
        // adjacent rows do not overlap it.
        painter->drawRoundedRect(QRectF(option.rect).adjusted(3, 1, -3, -1), 4, 4);
    }
    painter->restore();
}
