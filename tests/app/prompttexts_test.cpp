/*
 * Tests the pure helpers in prompttexts that build each question's wording, buttons and default
 * button, and the save panel's starting name, format index and written path. Each test checks a
 * table of inputs against expected results. Format index 0 means .st and 1 means .msa, as
 * savePanelExtension shows. The disk-plan test reuses one request, clearing its parts step by step
 * to show how the text shrinks and when lines move to the details.
 */
#include "app/prompttexts.h"

#include <gtest/gtest.h>

namespace {

TEST(PromptTexts, TextInputTrimsBlanksAndTabsAndRefusesEmptyText)
{
    struct Case
    {
        bool confirmed;
        QString text;
        std::optional<QString> result;
    };
    // Only blanks and tabs are trimmed; a trailing newline survives ("line\n"). Blank or empty
    // text gives nothing, and so does an unconfirmed prompt even when it holds text.
    const Case cases[] = {
        {true, "  NEWDIR  ", "NEWDIR"},  {true, "\tA B\t", "A B"},
        {true, "   ", std::nullopt},     {true, "", std::nullopt},
        {false, "NEWDIR", std::nullopt}, {true, "line\n", "line\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(prompttexts::textInputResult(c.confirmed, c.text), c.result)
            << c.text.toStdString();
}

TEST(PromptTexts, SavePanelStartsFromTheSuggestedName)
{
    struct Case
    {
        QString suggested;
        QString name;
        int format;
    };
    // Only the last suffix is dropped (a.b.msa gives a.b). .msa in any case gives format 1;
    // everything else, .dim included, gives 0.
    const Case cases[] = {
        {"GAME.MSA", "GAME", 1}, {"GAME.ST", "GAME", 0},       {"GAME", "GAME", 0},
        {"a.b.msa", "a.b", 1},   {"NewDisk.st", "NewDisk", 0}, {"disk.dim", "disk", 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(prompttexts::savePanelInitialName(c.suggested), c.name);
        EXPECT_EQ(prompttexts::savePanelInitialFormat(c.suggested), c.format);
    }
    EXPECT_EQ(prompttexts::savePanelExtension(0), "st");
    EXPECT_EQ(prompttexts::savePanelExtension(1), "msa");
}

TEST(PromptTexts, TheChosenFormatDecidesTheExtensionWritten)
{
    struct Case
    {
        QString typed;
        int format;
        QString written;
    };
    // A known image extension (.dim, .AHD, .st) is replaced by the format's one, and a matching
    // one is kept as typed (GAME.MSA). Any other name gets one appended: notes.txt gives
    // notes.txt.st and .hidden gives .hidden.st. A dot in a folder name (/d.x/) is not taken for
    // an extension.
    const Case cases[] = {
        {"/d/GAME.dim", 0, "/d/GAME.st"},       {"/d/GAME.DIM", 1, "/d/GAME.msa"},
        {"/d/GAME.st", 1, "/d/GAME.msa"},       {"/d/GAME.AHD", 0, "/d/GAME.st"},
        {"/d/GAME.MSA", 1, "/d/GAME.MSA"},      {"/d/GAME", 0, "/d/GAME.st"},
        {"/d/notes.txt", 0, "/d/notes.txt.st"}, {"/d.x/GAME", 1, "/d.x/GAME.msa"},
        {"/d/.hidden", 0, "/d/.hidden.st"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(prompttexts::savePanelPath(c.typed, c.format), c.written)
            << c.typed.toStdString();
}

TEST(PromptTexts, AlertsCarryTheirFixedTexts)
{
    const auto notice = prompttexts::readOnlyNotice("DIM");
    EXPECT_EQ(notice.message, "Read-Only Format (DIM)");
    EXPECT_EQ(notice.informativeText,
              "The DIM file format is supported for opening only. Saving directly back to this "
              "format is not supported.\n\nTo save any changes, you will be required to 'Save "
              "As' a standard Atari ST (.st) or Magic Shadow Archiver (.msa) file.");
    EXPECT_EQ(notice.buttons, QStringList{"OK"});

    const auto unsaved = prompttexts::unsavedChanges();
    EXPECT_EQ(unsaved.buttons, QStringList({"Save", "Discard", "Cancel"}));
    // defaultButton is an index into buttons.
    EXPECT_EQ(unsaved.buttons[unsaved.defaultButton], "Save");
}

TEST(PromptTexts, OverwriteQuestionShowsBothSidesAndSkipsByDefault)
{
    // Fields are the name, then size and date for the existing item and for the new one.
    const auto overwrite = prompttexts::overwrite(
        {"GAME.PRG", {"1.5 KB", "03.04.92 10:00"}, {"2.0 KB", "17.12.26 01:00"}});
    EXPECT_EQ(overwrite.informativeText,
              "An item named 'GAME.PRG' already exists in the destination folder. Do you want "
              "to overwrite it?\n\nExisting: 1.5 KB, 03.04.92 10:00\nNew: 2.0 KB, 17.12.26 01:00");
    EXPECT_EQ(overwrite.buttons, QStringList({"Overwrite", "Skip", "Cancel"}));
    EXPECT_EQ(overwrite.buttons[overwrite.defaultButton], "Skip");
    // A side that could not be examined says so rather than showing nothing.
    EXPECT_TRUE(prompttexts::overwrite({"A", {}, {"Folder", ""}})
                    .informativeText.endsWith("Existing: unknown\nNew: Folder"));
}

TEST(PromptTexts, DeleteQuestionNamesTheItemsAndCancelsByDefault)
{
    const struct
    {
        QList<prompttexts::DeletedItem> items;
        QString message;
        QString informativeText;
    } cases[] = {
        {{{"README.TXT", {}}}, "Delete 'README.TXT'?", ""},
        {{{"GAMES", 12}}, "Delete 'GAMES'?", "'GAMES' (folder of 12 files)"},
        {{{"EMPTY", 0}, {"ONE", 1}, {"A.TXT", {}}},
         "Delete 3 items?",
         "'EMPTY' (folder of 0 files)\n'ONE' (folder of 1 file)\n'A.TXT'"},
    };
    for (const auto &c : cases) {
        const auto alert = prompttexts::deleteItems(c.items);
        EXPECT_EQ(alert.message, c.message);
        EXPECT_EQ(alert.informativeText, c.informativeText);
        EXPECT_EQ(alert.buttons, QStringList({"Delete", "Cancel"}));
        EXPECT_EQ(alert.buttons[alert.defaultButton], "Cancel");
    }
    // With 12 items the text lists 10 and ends with "and 2 more".
    QList<prompttexts::DeletedItem> many(12, {"X", {}});
    EXPECT_TRUE(prompttexts::deleteItems(many).informativeText.endsWith("'X'\nand 2 more"));
}

} // namespace

TEST(PromptTexts, DiskPlanListsTheChangedNamesAndMovesALongListToTheDetails)
{
    // Fields are source, format, label, renamed lines and skipped lines.
    DiskPlanRequest request{"Games",
                            "DS/DD 720 KB",
                            "GAMES",
                            {"a long.txt \u2192 ALONG.TXT"},
                            {"Skipped link to a folder: /x/Games/loop"}};
    const auto shortPlan = prompttexts::diskPlan(request);
    EXPECT_EQ(shortPlan.message, "Create a DS/DD 720 KB disk from 'Games'?");
    EXPECT_EQ(shortPlan.informativeText,
              "Label: GAMES\n\nThese names change on the disk:\na long.txt \u2192 ALONG.TXT"
              "\n\nLeft out:\nSkipped link to a folder: /x/Games/loop");
    EXPECT_TRUE(shortPlan.details.isEmpty());
    EXPECT_EQ(shortPlan.buttons, QStringList({"Create", "Cancel"}));
    EXPECT_EQ(shortPlan.buttons[shortPlan.defaultButton], "Create");

    request.skipped.clear();
    request.renamed.clear();
    request.label.clear();
    // With no renames, nothing skipped and an empty label, only "Label: none" is left.
    EXPECT_EQ(prompttexts::diskPlan(request).informativeText, "Label: none");
    for (int i = 1; i <= 10; ++i)
        request.renamed.append(QString("name %1").arg(i));
    // Ten renames: the text shows the first 8 and then "and 2 more (see the details)". The details
    // end with the last two and have no "Left out" heading when nothing was skipped.
    const auto longPlan = prompttexts::diskPlan(request);
    EXPECT_TRUE(longPlan.informativeText.endsWith("name 8\nand 2 more (see the details)"))
        << longPlan.informativeText.toStdString();
    EXPECT_TRUE(longPlan.details.endsWith("name 9\nname 10"));
    EXPECT_FALSE(longPlan.details.contains("Left out"));
}
