#pragma once

#include "panes/selectionrules.h"

#include <QTreeView>
#include <functional>

class QLabel;
class QMenu;
class QMimeData;
class QProgressBar;

// The list of one pane. Clicks, double clicks, drags and menus are reported by row for the
// pane to act on through its model, so the pane's selection rules apply rather than Qt's;
// keyboard navigation and type-ahead stay Qt's own. The Menu key and Shift+F10 open the menu
// of the selection; Tab goes straight to the other pane's list. The list with the keyboard
// focus is marked by a bar in the accent colour above its rows. Drops are decided by functions
// the pane supplies.
class PaneListView : public QTreeView
{
    Q_OBJECT

public:
    enum class Content
    {
        rows,
        loading,
        placeholder
    };
    // The row under the pointer, or backgroundRow between and below the rows.
    using DropCheck = std::function<bool(const QMimeData &, int row)>;
    using DropAction = std::function<bool(const QMimeData &, int row)>;
    // Fill the context menu of a row, and of the list's background.
    using RowMenuFiller = std::function<void(QMenu &, int row)>;
    using BackgroundMenuFiller = std::function<void(QMenu &)>;

    static constexpr int backgroundRow = -1;
    static constexpr int noRow = -2;

    explicit PaneListView(QWidget *parent = nullptr);

    void setDropHandlers(DropCheck canDrop, DropAction drop);
    void setMenuFillers(RowMenuFiller fillRowMenu, BackgroundMenuFiller fillBackgroundMenu);
    // Where Tab and Shift+Tab go while that list can take the focus.
    void setTabPartner(QWidget *partner) { m_tabPartner = partner; }
    // Fills the menu of the selection (of the current row when it is selected, else of the
    // first selected row) or, without a selection, of the background; the row it belongs to,
    // or backgroundRow. Nothing is added when there is no filler.
    int fillKeyboardMenu(QMenu &menu);
    // The first column takes the width left over; the others keep these widths in points.
    void setFixedColumnWidths(const QList<int> &widths);
    // The outline drawn around the whole list while a drag may drop on its background.
    void setBackgroundOutline(const QColor &color, int radius);
    // Rows, a busy indicator, or the placeholder text instead of the rows.
    void setContent(Content content);
    // The busy indicator while loading, else the placeholder when there are no rows.
    void showListing(bool loading, bool empty);
    // Selects exactly these rows; selectionEdited() is not emitted for it.
    void selectRows(const QItemSelection &selection);
    Content content() const { return m_content; }
    void setPlaceholderText(const QString &text);
    QString placeholderText() const;
    // After new rows: back to where the list was scrolled before them (the same folder listed
    // again), or to the first selected row, or to the top.
    void placeAfterListing(bool keepScrollPosition);
    // The row a drag hovers over as a target, backgroundRow, or noRow.
    int dropTargetRow() const { return m_dropRow; }

    void setModel(QAbstractItemModel *model) override;

signals:
    void rowClicked(int row, selectionrules::ClickModifier modifier);
    // A double click on the row, or Return on the current one.
    void rowActivated(int row);
    void rowDragStarted(int row);
    // The user changed which rows are selected.
    void selectionEdited();

public slots:
    // A new listing: a press or a drop target from before it means another row now.
    void reset() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                 const QModelIndex &index) const override;

private:
    int rowAt(const QPoint &viewportPos) const;
    void showKeyboardMenu();
    void setDropRow(int row);

    DropCheck m_canDrop;
    DropAction m_drop;
    RowMenuFiller m_fillRowMenu;
    BackgroundMenuFiller m_fillBackgroundMenu;
    QColor m_outlineColor;
    int m_outlineRadius = 0;
    Content m_content = Content::rows;
    QWidget *m_overlay;
    QLabel *m_placeholder;
    QProgressBar *m_progress;
    int m_pressRow = noRow;
    QPoint m_pressPos;
    bool m_dragStarted = false;
    int m_dropRow = noRow;
    bool m_selectingRows = false;
    QWidget *m_tabPartner = nullptr;
    int m_scrollBeforeReset = 0;
};
