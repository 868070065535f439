#include "ui/openpanel.h"

#include "app/prompttexts.h"
#include "ui/alert.h"

#include <QCoreApplication>
#include <QFileDialog>

QFileDialog *OpenPanel::build(QWidget *parent)
{
    auto *panel = new QFileDialog(parent, prompttexts::openPanelTitle());
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setFileMode(QFileDialog::ExistingFile);
    // Both cases: name filters are case-sensitive on most Unix file systems.
    QStringList patterns;
    for (const QString &extension : prompttexts::openPanelExtensions)
        patterns << "*." + extension << "*." + extension.toUpper();
    panel->setNameFilter(
        QCoreApplication::translate("OpenPanel", "Disk images (%1)").arg(patterns.join(' ')));
    return panel;
}

std::optional<QString> OpenPanel::show()
{
    QFileDialog *panel = build(Alert::hostWindow());
    std::optional<QString> chosen;
    if (panel->exec() == QDialog::Accepted && !panel->selectedFiles().isEmpty())
        chosen = panel->selectedFiles().constFirst();
    delete panel;
    return chosen;
}
