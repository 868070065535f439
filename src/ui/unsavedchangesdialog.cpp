/*
 * Maps the warning alert's button index to a choice: 0 is save, 1 is discard, and any other result
 * cancels.
 */
#include "ui/unsavedchangesdialog.h"

#include "ui/alert.h"

UnsavedChangesChoice UnsavedChangesDialog::ask()
{
    switch (Alert::run(Alert::Style::warning, prompttexts::unsavedChanges())) {
    case 0:
        return UnsavedChangesChoice::save;
    case 1:
        return UnsavedChangesChoice::discard;
    default:
        return UnsavedChangesChoice::cancel;
    }
}
