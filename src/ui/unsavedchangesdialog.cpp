#include "ui/unsavedchangesdialog.h"

#include "ui/alert.h"

bool UnsavedChangesDialog::confirmDiscardIfDirty(bool isDirty)
{
    if (!isDirty)
        return true;
    return Alert::run(Alert::Style::warning, prompttexts::unsavedChanges()) == 0;
}
