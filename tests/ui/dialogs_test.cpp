/*
 * Drives each dialog and file panel through its entry point. A callback given to whenModalShows is
 * registered before the call that opens the modal, and it presses a button or key there. Each test
 * checks both the answer returned and what was shown: texts, button labels and order, default
 * button, focus and panel settings. Alert texts are compared with the prompttexts builders, so the
 * wording is checked against a single source.
 */
#include "app/prompttexts.h"
#include "support/tempfolder.h"
#include "ui/dialogprompts.h"
#include "ui/itemchooserdialog.h"
#include "ui/openpanel.h"
#include "ui/overwritedialog.h"
#include "ui/readonlyformatdialog.h"
#include "ui/savepanel.h"
#include "ui/textinputdialog.h"
#include "ui/unsavedchangesdialog.h"
#include "uitestsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

// The alert shows the texts the prompts are made of, with their default button.
void expectShows(const ShownAlert &shown, const prompttexts::AlertText &alert)
{
    EXPECT_EQ(shown.text, alert.message);
    EXPECT_EQ(shown.informativeText, alert.informativeText);
    EXPECT_EQ(shown.buttons, alert.buttons);
    // defaultButton is an index into buttons; QStringList::value answers an empty string for an
    // index outside the list.
    EXPECT_EQ(shown.defaultButton, alert.buttons.value(alert.defaultButton));
}

// Presses a key in the next alert.
void pressInAlert(Qt::Key key)
{
    // The key goes to the modal itself, so Return takes its default button and Escape its
    // rejecting one.
    whenModalShows([key](QWidget *modal) { QTest::keyClick(modal, key); });
}

TEST(UnsavedChangesDialogTest, AnswersByButtonSaveByDefaultAndEscapeCancels)
{
    const struct
    {
        const char *button;
        UnsavedChangesChoice answer;
    } cases[] = {{"Save", UnsavedChangesChoice::save},
                 {"Discard", UnsavedChangesChoice::discard},
                 {"Cancel", UnsavedChangesChoice::cancel}};
    for (const auto &c : cases) {
        ShownAlert shown;
        answerAlert(c.button, &shown);
        // Each button maps to its own choice, while the default stays Save whichever button is
        // pressed.
        EXPECT_EQ(UnsavedChangesDialog::ask(), c.answer) << c.button;
        expectShows(shown, prompttexts::unsavedChanges());
        EXPECT_EQ(shown.defaultButton, "Save");
    }
    // Return takes the default, Save; Escape answers cancel.
    pressInAlert(Qt::Key_Return);
    EXPECT_EQ(UnsavedChangesDialog::ask(), UnsavedChangesChoice::save);
    pressInAlert(Qt::Key_Escape);
    EXPECT_EQ(UnsavedChangesDialog::ask(), UnsavedChangesChoice::cancel);
}

TEST(OverwriteDialogTest, AnswersByButtonAndCheckBoxAndSkipsOnReturn)
{
    // The request holds the name, two detail pairs and whether more items follow; true makes the
    // dialog show the Apply to all check box.
    const OverwriteRequest request{"GAME.PRG", {"2.0 KB", "01.02.92 10:00"}, {"700 B", ""}, true};
    const struct
    {
        const char *button;
        bool forAll;
        OverwriteChoice answer;
    } cases[] = {
        {"Overwrite", false, OverwriteChoice::overwrite},
        {"Overwrite", true, OverwriteChoice::overwriteAll},
        {"Skip", false, OverwriteChoice::skip},
        {"Skip", true, OverwriteChoice::skipAll},
        {"Cancel", true, OverwriteChoice::cancel},
    };
    for (const auto &c : cases) {
        ShownAlert shown;
        QString checkBox;
        whenModalShows([&](QWidget *modal) {
            // The check box is set before the click, so the answer combines the two: Overwrite
            // with the box checked gives overwriteAll, and Cancel ignores the box.
            shown = describe(modal);
            auto *box = qobject_cast<QMessageBox *>(modal);
            checkBox = box->checkBox() ? box->checkBox()->text() : QString();
            if (box->checkBox())
                box->checkBox()->setChecked(c.forAll);
            clickButton(modal, c.button);
        });
        EXPECT_EQ(OverwriteDialog::ask(request), c.answer) << c.button << c.forAll;
        expectShows(shown, prompttexts::overwrite(request));
        EXPECT_EQ(shown.defaultButton, "Skip");
        EXPECT_EQ(checkBox, "Apply to all");
    }
    // Return picks the default, Skip, not Overwrite.
    pressInAlert(Qt::Key_Return);
    EXPECT_EQ(OverwriteDialog::ask(request), OverwriteChoice::skip);
    pressInAlert(Qt::Key_Escape);
    EXPECT_EQ(OverwriteDialog::ask(request), OverwriteChoice::cancel);

    // The last item of a batch has no rest to apply an answer to.
    whenModalShows([](QWidget *modal) {
        EXPECT_EQ(qobject_cast<QMessageBox *>(modal)->checkBox(), nullptr);
        clickButton(modal, "Overwrite");
    });
    EXPECT_EQ(OverwriteDialog::ask({"GAME.PRG", {}, {}, false}), OverwriteChoice::overwrite);
}

TEST(PermanentDeleteDialogTest, NamesTheItemsAndCancelsByDefault)
{
    // Each item becomes one line of the informative text, between its fixed first and last
    // sentences.
    const PermanentDeleteRequest request{{"'a.txt'", "'dir' (folder of 3 files)"}, true};
    const struct
    {
        const char *button;
        bool answer;
    } cases[] = {{"Delete Permanently", true}, {"Cancel", false}};
    for (const auto &c : cases) {
        ShownAlert shown;
        answerAlert(c.button, &shown);
        EXPECT_EQ(DialogPrompts().confirmPermanentDelete(request), c.answer) << c.button;
        // The layout puts Cancel last, yet it stays the default.
        EXPECT_EQ(shown.text, "Delete Permanently?");
        EXPECT_EQ(shown.buttons, (QStringList{"Delete Permanently", "Cancel"}));
        EXPECT_EQ(shown.defaultButton, "Cancel");
        EXPECT_EQ(shown.informativeText, "The Trash cannot take these items.\n'a.txt'\n'dir' "
                                         "(folder of 3 files)\nThey cannot be brought back.");
    }
    // Pressing Return must not delete: it answers false.
    whenModalShows([](QWidget *modal) { QTest::keyClick(modal, Qt::Key_Return); });
    EXPECT_FALSE(DialogPrompts().confirmPermanentDelete(request));
}

TEST(ChangedOnDiskDialogTest, ReturnKeepsBothVersions)
{
    ShownAlert shown;
    whenModalShows([&](QWidget *modal) {
        shown = describe(modal);
        // Return takes the default, Cancel, so neither version is replaced.
        QTest::keyClick(modal, Qt::Key_Return);
    });
    EXPECT_EQ(DialogPrompts().askChangedOnDisk("disk.st"), ChangedOnDiskChoice::cancel);
    expectShows(shown, prompttexts::changedOnDisk("disk.st"));
    EXPECT_EQ(shown.defaultButton, "Cancel");
}

TEST(ReadOnlyFormatDialogTest, ExplainsTheFormatWithOneButton)
{
    ShownAlert shown;
    answerAlert("OK", &shown);
    // The notice returns nothing, so only its texts are checked.
    ReadOnlyFormatDialog::showWarning("DIM");
    expectShows(shown, prompttexts::readOnlyNotice("DIM"));
}

// Types into the prompt's field and presses one of its buttons.
void answerTextPrompt(const QString &typed, const QString &button, QStringList *seen = nullptr)
{
    // Captured by value because the callback runs after this function has returned; seen stays a
    // pointer into the caller's list.
    whenModalShows([=](QWidget *modal) {
        auto *dialog = qobject_cast<TextInputDialog *>(modal);
        // ASSERT_NE only returns from the callback, not from the test.
        ASSERT_NE(dialog, nullptr);
        if (seen) {
            *seen << dialog->windowTitle() << dialog->field()->placeholderText()
                  << dialog->field()->text();
            auto *message = dialog->findChild<QLabel *>("textInputMessage");
            *seen << (message ? message->text() : QString("<no message>"));
            *seen << QString(dialog->focusWidget() == dialog->field() ? "focused" : "not focused");
        }
        dialog->field()->setText(typed);
        clickButton(dialog, button);
    });
}

TEST(TextInputDialogTest, ShowsTitleMessagePlaceholderAndDefault)
{
    QStringList seen;
    answerTextPrompt("X", "Create", &seen);
    // The fields are title, message, placeholder, text and confirm label, as the recorded list
    // shows: NEWDIR is the placeholder and OLD the prefilled text.
    TextInputDialog::show({"New Folder", "Folder name (max. 8 characters, GEMDOS 8.3 format)",
                           "NEWDIR", "OLD", "Create"});
    EXPECT_EQ(seen,
              (QStringList{"New Folder", "NEWDIR", "OLD",
                           "Folder name (max. 8 characters, GEMDOS 8.3 format)", "focused"}));

    seen.clear();
    answerTextPrompt("X", "Rename", &seen);
    TextInputDialog::show({"Rename", "", "GAME.PRG", "GAME.PRG", "Rename"});
    // An empty message leaves the dialog without its message label.
    EXPECT_EQ(seen.at(3), "<no message>");
}

TEST(TextInputDialogTest, AnswersTheTrimmedTextOnlyWhenConfirmedAndNotBlank)
{
    const struct
    {
        const char *typed;
        const char *button;
        std::optional<QString> answer;
    } cases[] = {
        {"  NEWDIR  ", "Create", QString("NEWDIR")},
        {"\tTAB DIR\t", "Create", QString("TAB DIR")},
        {"    ", "Create", std::nullopt},
        {"", "Create", std::nullopt},
        {"NEWDIR", "Cancel", std::nullopt},
    };
    for (const auto &c : cases) {
        answerTextPrompt(c.typed, c.button);
        // Spaces and tabs are trimmed off; text that is blank after trimming answers nothing, as
        // does Cancel even with text typed.
        EXPECT_EQ(TextInputDialog::show({"New Folder", "", "NEWDIR", "", "Create"}), c.answer)
            << '"' << c.typed << "\" + " << c.button;
    }
}

TEST(TextInputDialogTest, ConfirmComesFirstAndIsTheDefault)
{
    TextInputDialog dialog({"Rename", "", "A", "A", "Rename"});
    dialog.show();
    // Global x positions compare the two buttons wherever they sit in the layout; the field must
    // also be at least 300 pixels wide.
    EXPECT_LT(dialog.confirmButton()->mapToGlobal(QPoint()).x(),
              dialog.cancelButton()->mapToGlobal(QPoint()).x());
    EXPECT_TRUE(dialog.confirmButton()->isDefault());
    EXPECT_GE(dialog.field()->width(), 300);
}

TEST(ItemChooserDialogTest, AnswersThePickedPositionOrNothing)
{
    // A duplicate name is included on purpose: the answer is the row, so the two A.ST entries stay
    // apart (row 2 answers 2, not 0).
    const QStringList items{"A.ST", "sub/B.MSA", "A.ST"};
    const struct
    {
        int row;
        const char *button;
        std::optional<int> answer;
    } cases[] = {{0, "Open", 0}, {2, "Open", 2}, {1, "Cancel", std::nullopt}};
    for (const auto &c : cases) {
        QStringList seen;
        // c is copied into the callback; everything else is captured by reference, since the
        // callback runs during the show call below.
        whenModalShows([&, c](QWidget *modal) {
            auto *dialog = qobject_cast<ItemChooserDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            seen << dialog->windowTitle();
            for (int i = 0; i < dialog->list()->count(); ++i)
                seen << dialog->list()->item(i)->text();
            dialog->list()->setCurrentRow(c.row);
            clickButton(dialog, c.button);
        });
        EXPECT_EQ(ItemChooserDialog::show("Choose Disk Image", "Which one?", items), c.answer)
            << c.row << " + " << c.button;
        // The list shows the items as given, in order, with duplicates kept.
        EXPECT_EQ(seen, QStringList{"Choose Disk Image"} + items);
    }
}

TEST(OpenPanelTest, OffersOneImageFileOfTheFourFormatsInAnyCase)
{
    const QString start = QDir::tempPath();
    std::unique_ptr<QFileDialog> panel(OpenPanel::build(nullptr, start));
    EXPECT_EQ(panel->windowTitle(), "Open Disk Image");
    EXPECT_EQ(panel->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(panel->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(panel->directory().absolutePath(), QDir(start).absolutePath());

    // The patterns inside the filter's parentheses, matched as the panel matches them.
    const QString filter = panel->nameFilters().join(' ');
    // Only the last pair of parentheses in the joined filters is read.
    const qsizetype open = filter.lastIndexOf('('), close = filter.lastIndexOf(')');
    ASSERT_TRUE(open >= 0 && close > open) << filter.toStdString();
    const QStringList patterns = filter.mid(open + 1, close - open - 1).split(' ');
    const auto shown = [&](const QString &name) {
        return std::any_of(patterns.begin(), patterns.end(), [&](const QString &pattern) {
            // wildcardToRegularExpression gives an anchored, whole-name pattern, so game.st.txt
            // fails. The match is case-sensitive, so mixed-case names like Game.Msa pass only if
            // the filter's own patterns cover them.
            return QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern))
                .match(name)
                .hasMatch();
        });
    };
    for (const char *name : {"game.st", "GAME.ST", "Game.Msa", "disk.DIM", "hd.aHd", "disks.zip",
                             "OLD.LZH", "game.st.gz", "Game.MSA.GZ"})
        EXPECT_TRUE(shown(name)) << name;
    // Near misses: an extra trailing extension, a bare extension without a dot, and an extension
    // that only starts like st.
    for (const char *name : {"notes.txt", "game.st.txt", "msa", "game.stx"})
        EXPECT_FALSE(shown(name)) << name;
}

TEST(OpenPanelTest, CancelAnswersNothing)
{
    // reject() stands for pressing Cancel.
    whenModalShows([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
    EXPECT_EQ(OpenPanel::show(QDir::tempPath()), std::nullopt);
}

QComboBox *formatPopUp(SavePanel &panel)
{
    // fileTypeCombo is the object name of QFileDialog's own type pop-up in its widget form. A miss
    // is recorded and null returned, so callers assert on the result.
    auto *combo = panel.findChild<QComboBox *>("fileTypeCombo");
    EXPECT_NE(combo, nullptr);
    return combo;
}

TEST(SavePanelTest, StartsFromTheSuggestedNameAndItsFormat)
{
    const struct
    {
        const char *suggested;
        const char *name;
        int format;
        const char *suffix;
    } cases[] = {{"GAME.MSA", "GAME", 1, "msa"},
                 {"GAME.ST", "GAME", 0, "st"},
                 {"GAME", "GAME", 0, "st"},
                 {"NewDisk.st", "NewDisk", 0, "st"},
                 {"disk.dim", "disk", 0, "st"}};
    // The suggested name loses its extension. .msa picks format 1, while anything else, including
    // .dim or no extension, picks .st at index 0; the default suffix follows the format.
    for (const auto &c : cases) {
        SavePanel panel(c.suggested);
        panel.show();
        QComboBox *popUp = formatPopUp(panel);
        ASSERT_NE(popUp, nullptr);
        EXPECT_EQ(panel.findChild<QLineEdit *>("fileNameEdit")->text(), c.name) << c.suggested;
        EXPECT_EQ(popUp->currentIndex(), c.format) << c.suggested;
        EXPECT_EQ(panel.defaultSuffix(), c.suffix) << c.suggested;
    }
}

TEST(SavePanelTest, ShowsTitleLabelsAndTheTwoFormats)
{
    SavePanel panel("GAME.ST");
    panel.show();
    EXPECT_EQ(panel.windowTitle(), "Save Disk Image As...");
    EXPECT_EQ(panel.labelText(QFileDialog::FileName), "Save As:");
    EXPECT_EQ(panel.labelText(QFileDialog::FileType), "Format:");
    EXPECT_EQ(panel.acceptMode(), QFileDialog::AcceptSave);
    QComboBox *popUp = formatPopUp(panel);
    ASSERT_NE(popUp, nullptr);
    QStringList items;
    for (int i = 0; i < popUp->count(); ++i)
        items << popUp->itemText(i);
    // Exactly two formats, .st first, matching the indices the cases above expect.
    EXPECT_EQ(items, (QStringList{"Atari ST Disk Image (.st)", "Magic Shadow Archiver (.msa)"}));
}

TEST(SavePanelTest, ChoosingAFormatSetsTheExtension)
{
    SavePanel panel("GAME.MSA");
    panel.show();
    QComboBox *popUp = formatPopUp(panel);
    ASSERT_NE(popUp, nullptr);
    // Starting from MSA at index 1, Up moves to .st and Down moves back.
    QTest::keyClick(popUp, Qt::Key_Up);
    EXPECT_EQ(popUp->currentIndex(), 0);
    EXPECT_EQ(panel.defaultSuffix(), "st");
    QTest::keyClick(popUp, Qt::Key_Down);
    EXPECT_EQ(panel.defaultSuffix(), "msa");
}

TEST(SavePanelTest, AnswersTheChosenFileWithTheFormatsExtension)
{
    const TempFolder folder;
    const auto inFolder = [&](const char *name) { return QString::fromStdString(folder / name); };
    whenModalShows([](QWidget *modal) {
        auto *panel = qobject_cast<SavePanel *>(modal);
        ASSERT_NE(panel, nullptr);
        // Down moves from .st to .msa before accepting.
        QTest::keyClick(formatPopUp(*panel), Qt::Key_Down);
        static_cast<QDialog *>(panel)->accept();
    });
    // The chosen format's extension replaces the typed one: COPY.ST comes back as COPY.msa in the
    // same folder.
    EXPECT_EQ(SavePanel::show(inFolder("COPY.ST")), inFolder("COPY.msa"));
}

} // namespace
