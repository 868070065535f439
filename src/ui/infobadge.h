#pragma once

#include <QFrame>
#include <QString>

class QLabel;

// A read-only value above its caption, on a rounded card.
class InfoBadge : public QFrame
{
    Q_OBJECT

public:
    InfoBadge(const QString &label, const QString &value, QWidget *parent = nullptr);

    QString label() const;
    QString value() const;
    void setValue(const QString &value);

private:
    QLabel *m_value;
    QLabel *m_label;
};
