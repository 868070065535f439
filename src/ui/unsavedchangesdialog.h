#pragma once

#include "app/prompts.h"

class UnsavedChangesDialog
{
public:
    // "Save", "Discard" or "Cancel"; closing it cancels.
    static UnsavedChangesChoice ask();
};
