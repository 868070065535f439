/*
 * Builds and runs a modal chooser for one existing disk image. show builds the panel with the
 * alert host window as its parent and runs it modally. When the user accepts, it takes the first
 * selected path, and it deletes the panel before returning. build alone gives a configured dialog
 * that is not yet shown; its single name filter joins one any-case pattern per extension that
 * prompttexts lists.
 */
#include "ui/openpanel.h"

#include "app/prompttexts.h"
#include "ui/alert.h"

#include <QCoreApplication>
#include <QFileDialog>

QString OpenPanel::anyCasePattern(const QString &extension)
{
    QString pattern = QStringLiteral("*.");
    // Each letter becomes a bracket class of its lower and upper case, and any other character is
    // copied as it is, so "st" gives "*.[sS][tT]".
    for (const QChar c : extension) {
        if (c.isLetter())
            pattern += u'[' + c.toLower() + c.toUpper() + u']';
        else
            pattern += c;
    }
    return pattern;
}

QFileDialog *OpenPanel::build(QWidget *parent, const QString &startFolder)
{
    auto *panel = new QFileDialog(parent, prompttexts::openPanelTitle(), startFolder);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setFileMode(QFileDialog::ExistingFile);
    // Name filters match case-sensitively on most Unix file systems: "Game.Msa" is an image too.
    QStringList patterns;
    for (const QString &extension : prompttexts::openPanelExtensions)
        patterns << anyCasePattern(extension);
    panel->setNameFilter(
        QCoreApplication::translate("OpenPanel", "Disk images (%1)").arg(patterns.join(' ')));
    return panel;
}

std::optional<QString> OpenPanel::show(const QString &startFolder)
{
    QFileDialog *panel = build(Alert::hostWindow(), startFolder);
    std::optional<QString> chosen;
    if (panel->exec() == QDialog::Accepted && !panel->selectedFiles().isEmpty())
        chosen = panel->selectedFiles().constFirst();
    // The panel has a parent, so without this delete it would stay alive as long as that window.
    delete panel;
    return chosen;
}
