#pragma once

#include <QString>
#include <optional>

class QFileDialog;
class QWidget;

class OpenPanel
{
public:
    // The chosen image file, or nothing when the user cancels.
    static std::optional<QString> show(const QString &startFolder);

    // The configured panel, not yet shown.
    static QFileDialog *build(QWidget *parent, const QString &startFolder = QString());
    // "*.[mM][sS][aA]": a pattern that takes the extension in any mix of cases.
    static QString anyCasePattern(const QString &extension);
};
