#include "ui/clampedspinbox.h"

#include <QLineEdit>
#include <algorithm>
#include <limits>

ClampedSpinBox::ClampedSpinBox(int minimum, int maximum, int value, QWidget *parent)
    : QSpinBox(parent)
{
    setRange(minimum, maximum);
    setValue(value);
    setAlignment(Qt::AlignCenter);
    // The value follows the typing, clamped; the text is put right once typing ends.
    connect(this, &QAbstractSpinBox::editingFinished, this,
            [this] { lineEdit()->setText(textFromValue(this->value())); });
}

QValidator::State ClampedSpinBox::validate(QString &text, int &) const
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == locale().negativeSign())
        return QValidator::Intermediate;
    bool ok = false;
    locale().toLongLong(trimmed, &ok);
    return ok ? QValidator::Acceptable : QValidator::Invalid;
}

int ClampedSpinBox::valueFromText(const QString &text) const
{
    bool ok = false;
    const qlonglong typed = locale().toLongLong(text.trimmed(), &ok);
    if (!ok)
        return value();
    // setValue() clamps to the range; only keep the number within int first.
    return int(std::clamp<qlonglong>(typed, std::numeric_limits<int>::min(),
                                     std::numeric_limits<int>::max()));
}
