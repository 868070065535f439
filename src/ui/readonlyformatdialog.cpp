/*
 * Shows the read-only notice for the named image format as an informational alert.
 */
#include "ui/readonlyformatdialog.h"

#include "ui/alert.h"

void ReadOnlyFormatDialog::showWarning(const QString &formatName)
{
    Alert::run(Alert::Style::informational, prompttexts::readOnlyNotice(formatName));
}
