#pragma once

#include "app/prompts.h"

class OverwriteDialog
{
public:
    // Whether to replace the existing item of that name. With more items to come, an "Apply to
    // all" check box makes Overwrite and Skip stand for the rest. Closing it cancels.
    static OverwriteChoice ask(const OverwriteRequest &request);
};
