#pragma once

#include <QFileDialog>
#include <QString>
#include <optional>

// The save panel with its format choice: the format only decides the file's extension,
// which in turn decides the container the image is written in.
class SavePanel : public QFileDialog
{
    Q_OBJECT

public:
    // suggestedName may be a full path; the panel then starts in its folder.
    explicit SavePanel(const QString &suggestedName, QWidget *parent = nullptr);

    using QFileDialog::show;
    // The chosen location, or nothing when the user cancels.
    static std::optional<QString> show(const QString &suggestedName);

    // The index of the format item chosen.
    int selectedFormat() const { return m_format; }

public slots:
    void formatChanged(int index);

private:
    QStringList m_filters;
    int m_format = 0;
};
