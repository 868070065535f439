#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <optional>

class QListWidget;
class QPushButton;

// A question answered by picking one line of a list: which disk image of an archive, which
// partition of a hard disk.
class ItemChooserDialog : public QDialog
{
    Q_OBJECT

public:
    ItemChooserDialog(const QString &title, const QString &text, const QStringList &items,
                      QWidget *parent = nullptr);

    using QDialog::show;
    // The position of the chosen item, or nothing on Cancel.
    static std::optional<int> show(const QString &title, const QString &text,
                                   const QStringList &items);

    // As show() answers, once the dialog is closed.
    std::optional<int> answer() const;
    QListWidget *list() const { return m_list; }
    QPushButton *confirmButton() const { return m_confirm; }

private:
    QListWidget *m_list;
    QPushButton *m_confirm;
};
