#pragma once

#include "host/replaceditemhandler.h"

#include <utility>

namespace host {

// Sets the replaced-item handler for as long as it lives, then puts back the one before.
class ReplacedItemHandlerScope
{
public:
    explicit ReplacedItemHandlerScope(ReplacedItemHandler handler)
        : m_previous(setReplacedItemHandler(std::move(handler)))
    {
    }
    ReplacedItemHandlerScope(const ReplacedItemHandlerScope &) = delete;
    ReplacedItemHandlerScope &operator=(const ReplacedItemHandlerScope &) = delete;
    ~ReplacedItemHandlerScope() { setReplacedItemHandler(std::move(m_previous)); }

private:
    ReplacedItemHandler m_previous;
};

} // namespace host
