/*
 * Turns the answer of a warning alert into an overwrite choice, and offers the "Apply to all"
 * check box only when more items follow.
 */
#include "ui/overwritedialog.h"

#include "app/prompttexts.h"
#include "ui/alert.h"

OverwriteChoice OverwriteDialog::ask(const OverwriteRequest &request)
{
    bool forAll = false;
    const int answer =
        Alert::run(Alert::Style::warning, prompttexts::overwrite(request),
                   request.moreItems ? prompttexts::applyToAllLabel() : QString(), &forAll);
    // Answers 0 and 1 pick overwrite and skip; any other answer cancels.
    switch (answer) {
    case 0:
        return forAll ? OverwriteChoice::overwriteAll : OverwriteChoice::overwrite;
    case 1:
        return forAll ? OverwriteChoice::skipAll : OverwriteChoice::skip;
    default:
        return OverwriteChoice::cancel;
    }
}
