#include "ui/savepanel.h"

#include "app/prompttexts.h"
#include "ui/alert.h"

#include <QFileInfo>

SavePanel::SavePanel(const QString &suggestedName, QWidget *parent)
    : QFileDialog(parent, prompttexts::savePanelTitle())
{
    // The format pop-up and the field labels exist only in Qt's own panel.
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::HideNameFilterDetails);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setLabelText(QFileDialog::FileName, prompttexts::savePanelNameLabel());
    setLabelText(QFileDialog::FileType, prompttexts::savePanelFormatLabel());

    // The pattern in the trailing parentheses filters; the text before it is what is shown.
    const QStringList formats = prompttexts::savePanelFormats();
    for (int i = 0; i < formats.size(); ++i)
        m_filters << QString("%1 (*.%2)").arg(formats[i], prompttexts::savePanelExtension(i));
    setNameFilters(m_filters);

    const QFileInfo suggested(suggestedName);
    if (suggested.isAbsolute())
        setDirectory(suggested.absolutePath());
    selectFile(prompttexts::savePanelInitialName(suggested.fileName()));

    const int initial = prompttexts::savePanelInitialFormat(suggestedName);
    selectNameFilter(m_filters[initial]);
    formatChanged(initial);
    // With the patterns hidden, the panel reports the item as shown, without its pattern.
    connect(this, &QFileDialog::filterSelected, this, [this](const QString &filter) {
        qsizetype index = prompttexts::savePanelFormats().indexOf(filter);
        formatChanged(int(index >= 0 ? index : m_filters.indexOf(filter)));
    });
}

void SavePanel::formatChanged(int index)
{
    m_format = index;
    setDefaultSuffix(prompttexts::savePanelExtension(index));
}

std::optional<QString> SavePanel::show(const QString &suggestedName)
{
    SavePanel panel(suggestedName, Alert::hostWindow());
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return std::nullopt;
    // The format chosen decides what is written, whatever extension was typed.
    return prompttexts::savePanelPath(panel.selectedFiles().constFirst(), panel.selectedFormat());
}
