#pragma once

#include <QString>
#include <optional>

class QFileDialog;
class QWidget;

class OpenPanel
{
public:
    // The chosen image file, or nothing when the user cancels.
    static std::optional<QString> show();

    // The configured panel, not yet shown.
    static QFileDialog *build(QWidget *parent);
};
