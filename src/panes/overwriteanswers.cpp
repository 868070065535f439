/*
 * Turns the overwrite prompt's choice into a yes or no for one item and remembers an answer given
 * for all, so later items of the batch skip the prompt.
 */
#include "panes/overwriteanswers.h"

bool OverwriteAnswers::ask(OverwriteRequest request)
{
    if (m_forAll)
        return *m_forAll;
    request.moreItems = m_moreItems;
    switch (m_prompts.askOverwrite(request)) {
    case OverwriteChoice::overwrite:
        return true;
    case OverwriteChoice::skip:
        return false;
    case OverwriteChoice::overwriteAll:
        m_forAll = true;
        return true;
    case OverwriteChoice::skipAll:
        m_forAll = false;
        return false;
    case OverwriteChoice::cancel:
        break;
    }
    throw Cancelled();
}

bool OverwriteAnswers::isCancellation(const std::exception_ptr &failure)
{
    if (!failure)
        return false;
    try {
        // Rethrowing is the only way to test the stored exception's type; a null pointer was
        // handled above.
        std::rethrow_exception(failure);
    } catch (const Cancelled &) {
        return true;
    } catch (...) {
        return false;
    }
}
