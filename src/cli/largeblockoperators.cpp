// The program's own operator new and delete: large requests get blocks of their own in huge
// pages, the rest goes to malloc as before. Only the tool's executable has them.
#include "cli/largeblocks.h"

#include <cstdlib>
#include <new>

void *operator new(std::size_t size)
{
    if (void *block = largeblocks::allocate(size))
        return block;
    for (;;) {
        if (void *memory = std::malloc(size ? size : 1))
            return memory;
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

void operator delete(void *memory) noexcept
{
    if (!largeblocks::release(memory))
        std::free(memory);
}

void operator delete(void *memory, std::size_t) noexcept
{
    operator delete(memory);
}
