/*
 * Builds the texts, buttons and default buttons of the alerts and file panels the prompts show,
 * and applies the rules that turn panel input into answers. Where the buttons follow an enum's
 * order, as in unsavedChanges and changedOnDisk, reordering them changes the answers. The save
 * panel functions share one index space: savePanelFormats lists writableDiskImageFormats in order,
 * and savePanelInitialFormat picks a position in it. savePanelExtension and savePanelPath then
 * turn the chosen position back into an extension.
 */
#include "app/prompttexts.h"

#include "app/hostpath.h"
#include "image/diskimageformat.h"

#include <QCoreApplication>
#include <algorithm>

namespace prompttexts {

namespace {

// The context the texts are translated in.
struct PromptTexts
{
    // Provides the static tr used throughout, so every text here is translated under the single
    // context PromptTexts.
    Q_DECLARE_TR_FUNCTIONS(PromptTexts)
};

QString extensionOf(DiskImageFormat format)
{
    return QString::fromUtf8(fileExtension(format));
}

QString savePanelName(DiskImageFormat format)
{
    // Only ST and MSA have a spelled-out name; every other format falls through to its extension
    // in capitals.
    switch (format) {
    case DiskImageFormat::st:
        return PromptTexts::tr("Atari ST Disk Image");
    case DiskImageFormat::msa:
        return PromptTexts::tr("Magic Shadow Archiver");
    case DiskImageFormat::dim:
    case DiskImageFormat::ahd:
    case DiskImageFormat::img:
    case DiskImageFormat::zip:
    case DiskImageFormat::lzh:
        break;
    }
    return extensionOf(format).toUpper();
}

} // namespace

// Built once when the program starts. It lists each extension of every format first, then, for
// formats that are not archives, each of those extensions again with ".gz" appended.
const QStringList openPanelExtensions = [] {
    QStringList extensions;
    QStringList gzipped;
    for (const DiskImageFormat format : allDiskImageFormats) {
        for (const std::string_view extension : fileExtensions(format)) {
            extensions << QString::fromUtf8(extension);
            if (!isArchive(format))
                gzipped << QString::fromUtf8(extension) + ".gz";
        }
    }
    return extensions + gzipped;
}();

QString openPanelTitle()
{
    return PromptTexts::tr("Open Disk Image");
}

QString savePanelTitle()
{
    return PromptTexts::tr("Save Disk Image As...");
}

QString savePanelNameLabel()
{
    return PromptTexts::tr("Save As:");
}

QString savePanelFormatLabel()
{
    return PromptTexts::tr("Format:");
}

QStringList savePanelFormats()
{
    QStringList items;
    for (const DiskImageFormat format : writableDiskImageFormats())
        items << savePanelName(format) + " (." + extensionOf(format) + ")";
    return items;
}

QString cancelLabel()
{
    return PromptTexts::tr("Cancel");
}

AlertText unsavedChanges()
{
    return {PromptTexts::tr("Unsaved Changes"),
            PromptTexts::tr("You have unsaved changes in the current disk image. Do you want to "
                            "save them before you continue?"),
            {PromptTexts::tr("Save"), PromptTexts::tr("Discard"), cancelLabel()}};
}

AlertText readOnlyNotice(const QString &formatName)
{
    return {PromptTexts::tr("Read-Only Format (%1)").arg(formatName),
            PromptTexts::tr(
                "The %1 file format is supported for opening only. Saving directly back to this "
                "format is not supported.\n\nTo save any changes, you will be required to "
                "'Save As' a standard Atari ST (.st) or Magic Shadow Archiver (.msa) file.")
                .arg(formatName),
            {PromptTexts::tr("OK")}};
}

AlertText overwrite(const OverwriteRequest &request)
{
    // Shows whichever of size and date are set, joined by ", ". A side with neither reads
    // "unknown", and a side with only a size shows just that size.
    const auto shown = [](const OverwriteSide &side) {
        QStringList parts;
        for (const QString &part : {side.size, side.date}) {
            if (!part.isEmpty())
                parts << part;
        }
        return parts.isEmpty() ? PromptTexts::tr("unknown") : parts.join(QStringLiteral(", "));
    };
    return {PromptTexts::tr("Overwrite item?"),
            PromptTexts::tr("An item named '%1' already exists in the destination folder. Do you "
                            "want to overwrite it?\n\nExisting: %2\nNew: %3")
                .arg(request.name, shown(request.existing), shown(request.replacement)),
            {PromptTexts::tr("Overwrite"), PromptTexts::tr("Skip"), cancelLabel()},
            1};
}

QString applyToAllLabel()
{
    return PromptTexts::tr("Apply to all");
}

AlertText deleteItems(const QList<DeletedItem> &items)
{
    const auto describe = [](const DeletedItem &item) {
        const QString name = QStringLiteral("'%1'").arg(item.name);
        if (!item.filesInside)
            return name;
        if (*item.filesInside == 1)
            return PromptTexts::tr("%1 (folder of 1 file)").arg(name);
        return PromptTexts::tr("%1 (folder of %2 files)").arg(name).arg(*item.filesInside);
    };
    // A long selection is summed up rather than listed to the bottom of the screen.
    constexpr qsizetype listed = 10;
    QStringList lines;
    for (qsizetype i = 0; i < std::min(items.size(), listed); ++i)
        lines << describe(items[i]);
    if (items.size() > listed)
        lines << PromptTexts::tr("and %1 more").arg(items.size() - listed);
    const QString title = items.size() == 1
                              ? PromptTexts::tr("Delete '%1'?").arg(items.first().name)
                              : PromptTexts::tr("Delete %1 items?").arg(items.size());
    // A lone file is already named in the title, so the text stays empty. A lone folder keeps its
    // line for the file count.
    const bool onlyOneFile = items.size() == 1 && !items.first().filesInside;
    return {title,
            onlyOneFile ? QString() : lines.join(QLatin1Char('\n')),
            {PromptTexts::tr("Delete"), cancelLabel()},
            1};
}

AlertText permanentDelete(const PermanentDeleteRequest &request)
{
    QStringList lines;
    if (request.trashUnavailable)
        lines << PromptTexts::tr("The Trash cannot take these items.");
    lines << request.items;
    lines << PromptTexts::tr("They cannot be brought back.");
    // Cancel comes first and defaultButton stays 0, so Return never deletes.
    return {PromptTexts::tr("Delete Permanently?"),
            lines.join(QLatin1Char('\n')),
            {cancelLabel(), PromptTexts::tr("Delete Permanently")}};
}

AlertText changedOnDisk(const QString &fileName)
{
    return {
        PromptTexts::tr("'%1' was changed by another program since it was opened").arg(fileName),
        PromptTexts::tr("Reload it and lose the changes made here, or overwrite it with this "
                        "version and lose the other program's changes?"),
        {PromptTexts::tr("Reload"), PromptTexts::tr("Overwrite"), cancelLabel()},
        // Either of the others loses someone's changes.
        2};
}

AlertText saveRefused(const QString &reason)
{
    // The refusal reason itself becomes the alert's main message.
    return {reason,
            PromptTexts::tr("The changes are not saved. Save them to another file?"),
            {PromptTexts::tr("Save As..."), cancelLabel()}};
}

AlertText diskPlan(const DiskPlanRequest &request)
{
    // More lines than this go to the details, where the list scrolls.
    constexpr qsizetype kShownLines = 8;
    QStringList parts{PromptTexts::tr("Label: %1")
                          .arg(request.label.isEmpty() ? PromptTexts::tr("none") : request.label)};
    QStringList details;
    const auto add = [&](const QString &heading, const QStringList &lines) {
        if (lines.isEmpty())
            return;
        // QList::first needs a count no larger than the list, hence the min.
        QStringList shown = lines.first(std::min(lines.size(), kShownLines));
        if (lines.size() > kShownLines)
            shown.append(PromptTexts::tr("and %n more (see the details)", "",
                                         int(lines.size() - kShownLines)));
        parts.append(heading + "\n" + shown.join('\n'));
        details.append(heading + "\n" + lines.join('\n'));
    };
    add(PromptTexts::tr("These names change on the disk:"), request.renamed);
    add(PromptTexts::tr("Left out:"), request.skipped);
    // Details are set only when some list was cut short, so short plans get no details button.
    const bool hidden =
        request.renamed.size() > kShownLines || request.skipped.size() > kShownLines;
    AlertText alert{
        PromptTexts::tr("Create a %1 disk from '%2'?").arg(request.format, request.source),
        parts.join("\n\n"),
        {PromptTexts::tr("Create"), cancelLabel()}};
    if (hidden)
        alert.details = details.join("\n\n");
    return alert;
}

QString chooseFolderTitle()
{
    return PromptTexts::tr("New Disk from Folder");
}

std::optional<QString> textInputResult(bool confirmed, const QString &text)
{
    // Only spaces and tabs count as blanks, not newlines. "  A B" followed by a tab gives "A B",
    // while a text of only tabs and spaces leaves nothing.
    const auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    // Cancelled input gives nothing even when text was typed.
    if (!confirmed || begin == end)
        return std::nullopt;
    return text.mid(begin, end - begin);
}

QString savePanelInitialName(const QString &suggestedName)
{
    const qsizetype slash = suggestedName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = suggestedName.lastIndexOf(QLatin1Char('.'));
    // A dot counts only after the last slash: "games/DISK.ST" gives "DISK", while "dir.v2/DISK"
    // has its dot before the slash and gives "DISK" whole.
    const QString name = dot > slash ? suggestedName.left(dot) : suggestedName;
    return name.mid(slash + 1);
}

int savePanelInitialFormat(const QString &suggestedName)
{
    const std::vector<DiskImageFormat> writable = writableDiskImageFormats();
    const auto format = detectDiskImageFormat(toStdPath(suggestedName));
    // Any detected format that is not in the writable list gives item 0.
    const auto found = std::find(writable.begin(), writable.end(), format);
    return found == writable.end() ? 0 : int(found - writable.begin());
}

QString savePanelExtension(int formatIndex)
{
    const std::vector<DiskImageFormat> writable = writableDiskImageFormats();
    const bool listed = formatIndex >= 0 && std::size_t(formatIndex) < writable.size();
    // An index outside the list, whether negative or too large, falls back to the last writable
    // format.
    return extensionOf(listed ? writable[std::size_t(formatIndex)] : writable.back());
}

QString savePanelPath(const QString &chosenPath, int formatIndex)
{
    const QString extension = savePanelExtension(formatIndex);
    const qsizetype slash = chosenPath.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = chosenPath.lastIndexOf(QLatin1Char('.'));
    // No dot in the last component, or only a leading one, means no extension. "games/DISK" and
    // "games/.hidden" both get the extension appended.
    if (dot <= slash + 1)
        return chosenPath + u'.' + extension;
    const QString typed = chosenPath.mid(dot + 1);
    if (typed.compare(extension, Qt::CaseInsensitive) == 0)
        return chosenPath;
    const bool diskImageExtension =
        std::any_of(allDiskImageFormats.begin(), allDiskImageFormats.end(), [&](auto format) {
            return typed.compare(extensionOf(format), Qt::CaseInsensitive) == 0;
        });
    // Another disk image extension is replaced; any other suffix stays, and the extension is added
    // after it.
    return (diskImageExtension ? chosenPath.left(dot) : chosenPath) + u'.' + extension;
}

} // namespace prompttexts
