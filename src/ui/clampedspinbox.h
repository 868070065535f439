#pragma once

#include <QSpinBox>

// A spin box that takes any whole number typed into it and replaces it by the nearest value
// in its range, where QSpinBox would refuse the keystroke or fall back to the minimum.
class ClampedSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    ClampedSpinBox(int minimum, int maximum, int value, QWidget *parent = nullptr);

protected:
    QValidator::State validate(QString &text, int &pos) const override;
    int valueFromText(const QString &text) const override;
};
