/*
 * A function-local static holds the process-wide handler, built on first use. Setting a handler
 * swaps it in and returns the previous one.
 */
#include "host/replaceditemhandler.h"

#include <utility>

namespace host {

namespace {

ReplacedItemHandler &handler()
{
    static ReplacedItemHandler current;
    return current;
}

} // namespace

ReplacedItemHandler setReplacedItemHandler(ReplacedItemHandler replacement)
{
    return std::exchange(handler(), std::move(replacement));
}

const ReplacedItemHandler &replacedItemHandler()
{
    return handler();
}

} // namespace host
