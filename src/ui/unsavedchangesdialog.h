#pragma once

class UnsavedChangesDialog
{
public:
    // True means go on: nothing unsaved, or the user chose to discard the changes.
    static bool confirmDiscardIfDirty(bool isDirty);
};
