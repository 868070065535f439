/*
 * Turns style roles into concrete values. Sizes are given against a 13-point body and scaled to
 * the application font's pixel size. Colours come from the application palette, and text shades
 * are the window-text colour given a fixed alpha. The helpers write these colours into a widget's
 * palette or stylesheet, and separators and cards build on the same roles. Every value is read
 * fresh from QApplication on each call.
 */
#include "ui/uistyle.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QPalette>

namespace {

// The body size that point arguments are relative to: asking for 13 returns the application font's
// own pixel size.
constexpr qreal kBodyPoints = 13.0;

QColor withAlpha(QColor color, qreal alpha)
{
    // The alpha is replaced, not multiplied, so each shade depends only on its role.
    color.setAlphaF(alpha);
    return color;
}

} // namespace

int UiStyle::scaled(qreal points)
{
    const QFont base = QApplication::font();
    // A font set in pixels is used as it is; one set in points is converted at 96 dpi, which is
    // 96/72 pixels per point.
    const qreal basePixels =
        base.pixelSize() > 0 ? base.pixelSize() : base.pointSizeF() * 96.0 / 72.0;
    // Example: a 13-point application font is 17.33 px, so scaled(12) = round(12 × 17.33 / 13) =
    // 16. The result is at least 1, so tiny sizes never collapse to zero.
    return qMax(1, qRound(points * basePixels / kBodyPoints));
}

QFont UiStyle::font(qreal points, QFont::Weight weight)
{
    QFont font = QApplication::font();
    // A pixel size overrides the font's point size, so the font follows scaled exactly.
    font.setPixelSize(scaled(points));
    font.setWeight(weight);
    return font;
}

QFont UiStyle::font(Text style)
{
    switch (style) {
    case Text::title2:
        return font(17, QFont::DemiBold);
    case Text::title3:
        return font(15);
    case Text::headline:
        return font(13, QFont::Bold);
    case Text::callout:
        return font(12);
    case Text::caption:
        return font(10);
    case Text::caption2:
        return font(10, QFont::Medium);
    }
    // Reached only for a value outside the enum; it falls back to body size.
    return font(13);
}

QFont UiStyle::monospaced(qreal points, QFont::Weight weight)
{
    // Starts from the system fixed-width font rather than the application font, then applies the
    // same scaled pixel size.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(scaled(points));
    font.setWeight(weight);
    return font;
}

QColor UiStyle::color(Role role)
{
    const QPalette palette = QApplication::palette();
    const QColor text = palette.color(QPalette::WindowText);
    switch (role) {
    case Role::primary:
        return text;
    case Role::secondary:
        // Secondary text is window text at 62 % opacity; tertiary is 38 %, separators 16 % and
        // fills 7 %.
        return withAlpha(text, 0.62);
    case Role::tertiary:
        return withAlpha(text, 0.38);
    case Role::accent:
        return palette.color(QPalette::Highlight);
    case Role::separator:
        return withAlpha(text, 0.16);
    case Role::controlBackground:
        return palette.color(QPalette::Base);
    case Role::windowBackground:
        return palette.color(QPalette::Window);
    case Role::barBackground:
        // darker(104) divides the window colour's brightness by 1.04.
        return palette.color(QPalette::Window).darker(104);
    case Role::fill:
        return withAlpha(text, 0.07);
    }
    // Fallback for a role outside the enum.
    return text;
}

void UiStyle::setTextRole(QWidget *widget, Role role)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color(role));
    // Text and ButtonText are set as well, so line edits and buttons take the colour just as
    // labels do.
    palette.setColor(QPalette::Text, color(role));
    palette.setColor(QPalette::ButtonText, color(role));
    widget->setPalette(palette);
}

void UiStyle::setBackground(QWidget *widget, Role role)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color(role));
    widget->setPalette(palette);
    // Without auto-fill the widget would not paint its Window colour at all.
    widget->setAutoFillBackground(true);
}

QFrame *UiStyle::separator(Qt::Orientation orientation, int length)
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::NoFrame);
    // The line is a frameless QFrame filled with the separator colour, one pixel thick across its
    // length.
    setBackground(line, Role::separator);
    if (orientation == Qt::Horizontal) {
        line->setFixedHeight(1);
        line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        if (length > 0)
            line->setFixedWidth(length);
    } else {
        line->setFixedWidth(1);
        line->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        if (length > 0)
            line->setFixedHeight(scaled(length));
    }
    return line;
}

QString UiStyle::literal(QString text)
{
    // Each "&" is doubled, so "Tom & Jerry" becomes "Tom && Jerry", which a button shows with a
    // single ampersand.
    return text.replace('&', QStringLiteral("&&"));
}

void UiStyle::makeCard(QFrame *frame)
{
    // The object-name selector keeps the rule off child frames such as labels inside the card;
    // HexArgb keeps the fill's alpha.
    frame->setObjectName("card");
    frame->setStyleSheet(QString("QFrame#card { background: %1; border-radius: 6px; }")
                             .arg(color(Role::fill).name(QColor::HexArgb)));
}
