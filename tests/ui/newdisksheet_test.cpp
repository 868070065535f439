/*
 * Tests the new-disk sheet on its own, built over the fixture's app and main window and made the
 * active window before each test. Fields are filled through keystrokes by type, so clamping runs
 * as it does on user input. badgeValues reads the summary badges as label=value pairs. A create
 * hides the sheet at once, and the disk is looked for on the app model only after settleAll.
 */
#include "image/diskimage.h"
#include "ui/clampedspinbox.h"
#include "ui/infobadge.h"
#include "ui/newdisksheetview.h"
#include "uitestsupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

class NewDiskSheetTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        sheet = std::make_unique<NewDiskSheetView>(*app, window.get());
        sheet->show();
        // Shortcuts and focus need the sheet to be the active window.
        sheet->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
    }

    // Destroys the sheet before UiTest::TearDown destroys the window it was parented to.
    void TearDown() override
    {
        sheet.reset();
        UiTest::TearDown();
    }

    // Types the text into a field as a user would and leaves it with Tab (Return would
    // create the disk).
    static int type(ClampedSpinBox *field, const QString &text)
    {
        // Selecting all and then pressing Backspace empties the field, so the typed text replaces
        // the old value instead of adding to it.
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
        // Tab has left the field, so value() now returns the clamped value.
        return field->value();
    }

    QStringList badgeValues() const
    {
        QStringList values;
        for (InfoBadge *badge : sheet->badges())
            values << badge->label() + "=" + badge->value();
        return values;
    }

    std::unique_ptr<NewDiskSheetView> sheet;
};

// Each case types into one custom field and expects the clamped value both in value() and in the
// text. Tracks run 70 to 90, sides 1 to 2 and sectors 8 to 27, so 100 tracks becomes 90 and 7
// sectors becomes 8.
TEST_F(NewDiskSheetTest, CustomFieldsClampWhatIsTyped)
{
    sheet->setSelectedOption(CreationFormat::custom());
    const struct
    {
        const char *field;
        const char *typed;
        int value;
    } cases[] = {
        {"tracks", "100", 90}, {"tracks", "0", 70},   {"tracks", "71", 71},  {"tracks", "-5", 70},
        {"sides", "0", 1},     {"sides", "-3", 1},    {"sides", "5", 2},     {"sides", "1", 1},
        {"sectors", "7", 8},   {"sectors", "30", 27}, {"sectors", "18", 18},
    };
    for (const auto &c : cases) {
        ClampedSpinBox *field = QString(c.field) == "tracks"  ? sheet->tracksField()
                                : QString(c.field) == "sides" ? sheet->sidesField()
                                                              : sheet->sectorsField();
        EXPECT_EQ(type(field, c.typed), c.value) << c.field << " typed " << c.typed;
        EXPECT_EQ(field->text(), QString::number(c.value)) << c.field << " typed " << c.typed;
    }
}

TEST_F(NewDiskSheetTest, StartsWithTheDoubleSidedPresetAndItsBadges)
{
    EXPECT_EQ(sheet->selectedOption(), CreationFormat::fromPreset(DiskFormat::ds_dd_9));
    EXPECT_EQ(sheet->volumeName(), "ATARI");
    EXPECT_EQ(sheet->windowTitle(), "New Disk Image");
    QStringList options;
    for (QRadioButton *option : sheet->findChildren<QRadioButton *>())
        options << option->text();
    EXPECT_EQ(options, (QStringList{"SS/DD 360 KB", "DS/DD 720 KB", "DS/DD 800 KB", "DS/HD 880 KB",
                                    "DS/HD 1.44 MB", "Custom..."}));

    // The badges follow the selected preset: 80 tracks × 2 sides × 18 sectors × 512 bytes gives
    // 1440 KB.
    sheet->setSelectedOption(CreationFormat::fromPreset(DiskFormat::ds_hd_18));
    EXPECT_EQ(badgeValues(),
              (QStringList{"Tracks=80", "Sides=2", "Sectors=18/track", "Capacity=1440 KB"}));
}

// The custom defaults 80 × 2 × 9 × 512 give exactly 720 KB. With 81 tracks on 1 side the size is
// 373248 bytes, which is 364.5 KB, shown as 364 KB.
TEST_F(NewDiskSheetTest, CustomCapacityDropsTheHalfKilobyte)
{
    sheet->setSelectedOption(CreationFormat::custom());
    EXPECT_EQ(badgeValues(), QStringList{"Capacity=720 KB"});
    type(sheet->tracksField(), "81");
    type(sheet->sidesField(), "1");
    EXPECT_EQ(badgeValues(), QStringList{"Capacity=364 KB"});
}

// Sides stay at the default 2, while tracks and sectors keep the typed 84 and 11 across the switch
// to a preset and back.
TEST_F(NewDiskSheetTest, CustomValuesSurviveSwitchingToAPresetAndBack)
{
    sheet->setSelectedOption(CreationFormat::custom());
    type(sheet->tracksField(), "84");
    type(sheet->sectorsField(), "11");
    sheet->setSelectedOption(CreationFormat::fromPreset(DiskFormat::ss_dd_9));
    sheet->setSelectedOption(CreationFormat::custom());
    EXPECT_EQ(sheet->customGeometry(), (DiskGeometry{84, 2, 11, 512}));
}

TEST_F(NewDiskSheetTest, VolumeNameIsUpperCasedAndCutToElevenCharacters)
{
    const struct
    {
        const char *typed;
        const char *shown;
    } cases[] = {
        {"atari disk 2025", "ATARI DISK "}, {"games", "GAMES"}, {"straße", "STRASSE"}, {"", ""}};
    // The field is cleared between cases so that each case types into an empty name.
    for (const auto &c : cases) {
        sheet->volumeField()->clear();
        QTest::keyClicks(sheet->volumeField(), QString::fromUtf8(c.typed));
        EXPECT_EQ(sheet->volumeName(), QString::fromUtf8(c.shown)) << c.typed;
    }
    // Characters, not code units: an accent typed as a combining mark stays with its letter.
    EXPECT_EQ(NewDiskSheetView::normalisedVolumeName(QString("e\u0301").repeated(12)),
              QString("E\u0301").repeated(11));
}

// Create hides the sheet straight away, and the disk exists only after settleAll; as a new disk it
// starts unsaved.
TEST_F(NewDiskSheetTest, CreateMakesThePresetDiskAndClosesAtOnce)
{
    sheet->setSelectedOption(CreationFormat::fromPreset(DiskFormat::ds_hd_18));
    sheet->volumeField()->setText("work");
    QTest::mouseClick(sheet->createButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet->isVisible());
    settleAll();
    ASSERT_TRUE(app->hasDisk());
    EXPECT_EQ(app->openDiskImage()->geometry(), geometry(DiskFormat::ds_hd_18));
    EXPECT_TRUE(app->isDirty());
}

TEST_F(NewDiskSheetTest, CreateMakesTheCustomGeometry)
{
    sheet->setSelectedOption(CreationFormat::custom());
    type(sheet->tracksField(), "82");
    type(sheet->sidesField(), "1");
    type(sheet->sectorsField(), "10");
    // Ctrl+Return on the sheet creates the disk, as the Create button does.
    QTest::keyClick(sheet.get(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(sheet->isVisible());
    settleAll();
    ASSERT_TRUE(app->hasDisk());
    EXPECT_EQ(app->openDiskImage()->geometry(), (DiskGeometry{82, 1, 10, 512}));
}

TEST_F(NewDiskSheetTest, CancelCreatesNothing)
{
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet->isVisible());
    settleAll();
    EXPECT_FALSE(app->hasDisk());
}

} // namespace
