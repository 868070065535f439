#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The fixed texts and answer rules of the prompts, shared by the window's dialogs and the
// models' tests.
namespace prompttexts {

struct AlertText
{
    QString message;
    QString informativeText;
    // In order; the first is the default button.
    QStringList buttons;
};

// The label of the button that cancels an alert.
QString cancelLabel();
AlertText unsavedChanges();
AlertText readOnlyNotice(const QString &formatName);
AlertText overwrite(const QString &fileName);

// The answer of a text prompt: the text without leading and trailing blanks and tabs when the
// user confirmed and something is left, otherwise nothing.
std::optional<QString> textInputResult(bool confirmed, const QString &text);

inline const QString openPanelTitle = QStringLiteral("Open Disk Image");
inline const QStringList openPanelExtensions = {"st", "msa", "dim", "ahd"};

inline const QString savePanelTitle = QStringLiteral("Save Disk Image As...");
inline const QString savePanelNameLabel = QStringLiteral("Save As:");
inline const QString savePanelFormatLabel = QStringLiteral("Format:");
inline const QStringList savePanelFormats = {"Atari ST Disk Image (.st)",
                                             "Magic Shadow Archiver (.msa)"};
// The name field's start: the suggested name without its extension.
QString savePanelInitialName(const QString &suggestedName);
// 1 (MSA) when the suggested name ends in ".msa" in any case, otherwise 0 (ST).
int savePanelInitialFormat(const QString &suggestedName);
// "msa" for any pop-up item but the first, "st" for the first.
QString savePanelExtension(int formatIndex);

} // namespace prompttexts
