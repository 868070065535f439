#include "ui/overwritedialog.h"

#include "ui/alert.h"

bool OverwriteDialog::ask(const QString &fileName)
{
    return Alert::run(Alert::Style::warning, prompttexts::overwrite(fileName)) == 0;
}
