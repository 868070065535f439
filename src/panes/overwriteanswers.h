#pragma once

#include "app/prompts.h"

#include <exception>
#include <optional>

// The answers to the overwrite question during one batch: an answer given for all stands for
// the rest of the batch without asking again, and Cancel stops the batch where it is.
class OverwriteAnswers
{
public:
    // Thrown through the copy by the answer Cancel, before anything of the item is replaced.
    struct Cancelled : std::exception
    {
        const char *what() const noexcept override { return "Cancelled"; }
    };

    explicit OverwriteAnswers(Prompts &prompts) : m_prompts(prompts) {}

    // Whether items of the batch follow the one under way.
    void setMoreItems(bool more) { m_moreItems = more; }
    // True to replace the existing item; throws Cancelled.
    bool ask(OverwriteRequest request);

    static bool isCancellation(const std::exception_ptr &failure);

private:
    Prompts &m_prompts;
    std::optional<bool> m_forAll;
    bool m_moreItems = false;
};
