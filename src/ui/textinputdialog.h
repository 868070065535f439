#pragma once

#include "app/prompts.h"

#include <QDialog>
#include <QString>
#include <optional>

class QLineEdit;
class QPushButton;

// An informational question with one line of text to enter.
class TextInputDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TextInputDialog(const TextInputRequest &request, QWidget *parent = nullptr);

    using QDialog::show;
    // The trimmed text when confirmed with something in it; nothing on Cancel or empty text.
    static std::optional<QString> show(const TextInputRequest &request);

    // As show() answers, once the dialog is closed.
    std::optional<QString> answer() const;
    QLineEdit *field() const { return m_field; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QLineEdit *m_field;
    QPushButton *m_confirm;
    QPushButton *m_cancel;
};
