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

    const auto overwrite = prompttexts::overwrite("GAME.PRG");
    EXPECT_EQ(overwrite.informativeText, "An item named 'GAME.PRG' already exists in the "
                                         "destination folder. Do you want to overwrite it?");
    EXPECT_EQ(overwrite.buttons, QStringList({"Overwrite", "Cancel"}));
    EXPECT_EQ(prompttexts::unsavedChanges().buttons,
              QStringList({"Discard & Continue", "Cancel"}));
}

} // namespace
