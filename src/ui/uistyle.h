#pragma once

#include <QColor>
#include <QFont>

class QFrame;
class QWidget;

// Fonts, colours and separators by role, so the views name what they mean ("secondary
// text", "caption") and this one place turns it into palette colours and font sizes.
class UiStyle
{
public:
    enum class Text
    {
        title2,
        title3,
        headline,
        callout,
        caption,
        caption2
    };
    enum class Role
    {
        primary,
        secondary,
        tertiary,
        accent,
        separator,
        controlBackground,
        windowBackground,
        barBackground,
        fill
    };

    // Sizes are points of a 13-point body text, scaled to the application font.
    static QFont font(qreal points, QFont::Weight weight = QFont::Normal);
    static QFont font(Text style);
    static QFont monospaced(qreal points, QFont::Weight weight = QFont::Normal);
    static int scaled(qreal points);

    static QColor color(Role role);
    // Sets the widget's text colour.
    static void setTextRole(QWidget *widget, Role role);
    // Fills the widget's background.
    static void setBackground(QWidget *widget, Role role);

    // A one-pixel line; length 0 lets the layout decide.
    static QFrame *separator(Qt::Orientation orientation, int length = 0);
    // A name or title shown on a button or menu item as it is: "&" would otherwise mark the
    // next letter as the shortcut key.
    static QString literal(QString text);

    // Rounded card with the faint fill used behind badges and editing fields.
    static void makeCard(QFrame *frame);
};
