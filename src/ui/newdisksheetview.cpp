/*
 * Runs the modal sheet that sets a new image's geometry and volume name. A button group holds one
 * radio button per entry of allDiskFormats plus a last Custom button with id kCustomId. The choice
 * switches a stacked widget between read-only badges for a preset and three spin boxes with a
 * computed capacity. updateDetails is the one refresh path, run on selection, on spin-box edits
 * and from setSelectedOption. create hands either the preset or the custom geometry, with the
 * volume text, to AppViewModel::newDisk; the volume field is upper-cased and limited to 11
 * graphemes while the user types.
 */
#include "ui/newdisksheetview.h"

#include "app/appviewmodel.h"
#include "ui/clampedspinbox.h"
#include "ui/iconprovider.h"
#include "ui/infobadge.h"
#include "ui/uistyle.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace {

// Custom takes the id after the last preset index: with N presets, ids 0 to N-1 are presets and N
// is Custom.
constexpr int kCustomId = int(allDiskFormats.size());
// Chosen when the sheet opens; the custom fields start at its geometry.
constexpr DiskFormat kFirstChoice = DiskFormat::ds_dd_9;
// Counted in graphemes, matching the hint under the field.
constexpr int kMaxVolumeCharacters = 11;

QLabel *label(const QString &text, const QFont &font, UiStyle::Role role)
{
    auto *result = new QLabel(text);
    result->setFont(font);
    UiStyle::setTextRole(result, role);
    return result;
}

// The range and start value are narrowed to int for the spin box.
ClampedSpinBox *spinBox(const CountRange &counts, std::int64_t value)
{
    return new ClampedSpinBox(int(counts.low), int(counts.high), int(value));
}

// A column of widgets under a headline; the caller fills in the rest.
QVBoxLayout *titledColumn(QWidget *section, const QString &title, int spacing)
{
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    column->addWidget(
        label(title, UiStyle::font(UiStyle::Text::headline), UiStyle::Role::primary));
    return column;
}

} // namespace

NewDiskSheetView::NewDiskSheetView(AppViewModel &appVM, QWidget *parent)
    : QDialog(parent), m_app(appVM), m_options(new QButtonGroup(this)),
      m_details(new QStackedWidget),
      m_tracks(spinBox(kFloppyTracks, ::geometry(kFirstChoice).tracks)),
      m_sides(spinBox(kFloppySides, ::geometry(kFirstChoice).sides)),
      m_sectors(spinBox(kFloppySectorsPerTrack, ::geometry(kFirstChoice).sectorsPerTrack)),
      m_customCapacity(new InfoBadge(tr("Capacity"), QString())), m_volume(new QLineEdit("ATARI")),
      m_cancel(new QPushButton(tr("Cancel"))), m_create(new QPushButton(tr("Create")))
{
    setWindowTitle(tr("New Disk Image"));
    setModal(true);
    setFixedWidth(480);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addSpacing(20);
    layout->addWidget(buildFormatSection());
    layout->addSpacing(16);
    layout->addWidget(UiStyle::separator(Qt::Horizontal));
    layout->addSpacing(16);
    layout->addWidget(buildVolumeSection());
    layout->addSpacing(20);
    layout->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_create);
    layout->addLayout(buttons);

    // Return creates, also from a field (whose value is taken first); Escape cancels. The
    // Ctrl variants stay for those used to them.
    m_create->setDefault(true);
    // Without this, Cancel would become the default button whenever it had focus, and Return would
    // cancel.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_create, &QPushButton::clicked, this, &NewDiskSheetView::create);
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Escape), this, this, &QDialog::reject);
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this, this, &NewDiskSheetView::create);
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), this, this, &NewDiskSheetView::create);

    // Runs after the pages are built, because updateDetails writes into m_presetBadges by index.
    setSelectedOption(CreationFormat::fromPreset(kFirstChoice));
}

QWidget *NewDiskSheetView::buildHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);

    auto *icon = new QLabel;
    const int iconSize = UiStyle::scaled(34);
    icon->setPixmap(IconProvider::icon("media-floppy").pixmap(iconSize, iconSize));
    row->addWidget(icon);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(
        label(tr("New Disk Image"), UiStyle::font(UiStyle::Text::title2), UiStyle::Role::primary));
    titles->addWidget(label(tr("Create a blank, formatted Atari ST floppy disk"),
                            UiStyle::font(UiStyle::Text::caption), UiStyle::Role::secondary));
    row->addLayout(titles);
    row->addStretch();
    return header;
}

QWidget *NewDiskSheetView::buildFormatSection()
{
    auto *section = new QWidget;
    auto *column = titledColumn(section, tr("Disk Format"), 12);

    auto *options = new QVBoxLayout;
    options->setSpacing(8);
    options->setContentsMargins(4, 0, 0, 0);
    // The bound is inclusive, so the last button added is Custom.
    for (int i = 0; i <= kCustomId; ++i) {
        const QString text =
            i < kCustomId ? QString::fromStdString(rawValue(allDiskFormats[i])) : tr("Custom...");
        auto *option = new QRadioButton(text);
        m_options->addButton(option, i);
        options->addWidget(option);
    }
    column->addLayout(options);
    // idToggled fires for both the button unchecked and the one checked; reacting only to the
    // checked one refreshes once.
    connect(m_options, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            updateDetails();
    });

    // Page order matters: updateDetails shows index 0 for presets and 1 for Custom.
    m_details->addWidget(buildPresetDetails());
    m_details->addWidget(buildCustomDetails());
    m_details->setContentsMargins(0, 4, 0, 0);
    column->addWidget(m_details);
    return section;
}

QWidget *NewDiskSheetView::buildPresetDetails()
{
    auto *page = new QWidget;
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(16);
    // The badges are created in the order Tracks, Sides, Sectors, Capacity, which is the index
    // order updateDetails writes.
    for (const QString &name : {tr("Tracks"), tr("Sides"), tr("Sectors"), tr("Capacity")}) {
        m_presetBadges.append(new InfoBadge(name, QString()));
        row->addWidget(m_presetBadges.last());
    }
    row->addStretch();
    return page;
}

QWidget *NewDiskSheetView::buildCustomDetails()
{
    auto *page = new QWidget;
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(16);
    row->addWidget(buildEditingCard(tr("Tracks"), m_tracks));
    row->addWidget(buildEditingCard(tr("Sides"), m_sides));
    row->addWidget(buildEditingCard(tr("Sectors"), m_sectors));
    row->addWidget(m_customCapacity);
    row->addStretch();
    // Any spin-box change recomputes the custom capacity through updateDetails.
    for (ClampedSpinBox *field : {m_tracks, m_sides, m_sectors})
        connect(field, &QSpinBox::valueChanged, this, &NewDiskSheetView::updateDetails);
    return page;
}

QWidget *NewDiskSheetView::buildEditingCard(const QString &name, ClampedSpinBox *field)
{
    auto *card = new QFrame;
    UiStyle::makeCard(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(10, 6, 10, 6);
    column->setSpacing(2);
    column->addWidget(
        label(name, UiStyle::font(UiStyle::Text::caption2), UiStyle::Role::secondary));
    field->setAccessibleName(name);
    field->setMinimumWidth(UiStyle::scaled(64));
    column->addWidget(field);
    return card;
}

QWidget *NewDiskSheetView::buildVolumeSection()
{
    auto *section = new QWidget;
    auto *column = titledColumn(section, tr("Volume Name"), 6);
    m_volume->setPlaceholderText("ATARI");
    m_volume->setAccessibleName(tr("Volume Name"));
    connect(m_volume, &QLineEdit::textChanged, this, &NewDiskSheetView::normaliseVolumeField);
    column->addWidget(m_volume);
    column->addWidget(label(tr("Up to 11 characters, displayed as disk label"),
                            UiStyle::font(UiStyle::Text::caption), UiStyle::Role::secondary));
    return section;
}

CreationFormat NewDiskSheetView::selectedOption() const
{
    const int id = m_options->checkedId();
    // With no checked button the id is -1, which is treated like Custom.
    if (id < 0 || id == kCustomId)
        return CreationFormat::custom();
    return CreationFormat::fromPreset(allDiskFormats[id]);
}

void NewDiskSheetView::setSelectedOption(const CreationFormat &option)
{
    int id = kCustomId;
    // An option equal to no preset stays at kCustomId; when several presets match, the last one
    // wins.
    for (int i = 0; i < kCustomId; ++i) {
        if (option == CreationFormat::fromPreset(allDiskFormats[i]))
            id = i;
    }
    m_options->button(id)->setChecked(true);
    // Called directly because setChecked on an already checked button emits no toggle.
    updateDetails();
}

DiskGeometry NewDiskSheetView::customGeometry() const
{
    // Custom disks always use 512-byte sectors.
    return {m_tracks->value(), m_sides->value(), m_sectors->value(), 512};
}

QString NewDiskSheetView::volumeName() const
{
    return m_volume->text();
}

QList<InfoBadge *> NewDiskSheetView::badges() const
{
    // Only the badges on the page now shown are returned.
    if (selectedOption().isCustom())
        return {m_customCapacity};
    return m_presetBadges;
}

// Upper-cases first, then steps through at most 11 grapheme boundaries. With fewer than 11
// graphemes the whole upper-cased text is kept; otherwise it is cut at the 11th boundary, so
// "abcdefghijklm" becomes "ABCDEFGHIJK". A letter with a combining accent counts once and is never
// split.
QString NewDiskSheetView::normalisedVolumeName(const QString &text)
{
    const QString upper = text.toUpper();
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, upper);
    int characters = 0;
    while (characters < kMaxVolumeCharacters && graphemes.toNextBoundary() >= 0)
        ++characters;
    if (characters < kMaxVolumeCharacters)
        return upper;
    return upper.left(graphemes.position());
}

QString NewDiskSheetView::capacityText(const DiskGeometry &geometry)
{
    // Integer division truncates to whole kilobytes: 737280 bytes gives "720 KB".
    return tr("%1 KB").arg(geometry.totalBytes() / 1024);
}

void NewDiskSheetView::create()
{
    const CreationFormat option = selectedOption();
    if (option.isCustom())
        m_app.newDisk(customGeometry(), volumeName());
    else
        m_app.newDisk(*option.preset, volumeName());
    accept();
}

// Custom shows only the computed capacity; a preset fills all four badges, with sectors written as
// "9/track" for nine sectors.
void NewDiskSheetView::updateDetails()
{
    const CreationFormat option = selectedOption();
    m_details->setCurrentIndex(option.isCustom() ? 1 : 0);
    if (option.isCustom()) {
        m_customCapacity->setValue(capacityText(customGeometry()));
        return;
    }
    const DiskGeometry preset = ::geometry(*option.preset);
    m_presetBadges[0]->setValue(QString::number(preset.tracks));
    m_presetBadges[1]->setValue(QString::number(preset.sides));
    m_presetBadges[2]->setValue(tr("%1/track").arg(preset.sectorsPerTrack));
    m_presetBadges[3]->setValue(capacityText(preset));
}

void NewDiskSheetView::normaliseVolumeField(const QString &text)
{
    const QString normalised = normalisedVolumeName(text);
    // setText below emits textChanged again; that second call finds the text already normalised
    // and returns here, which ends the loop.
    if (normalised == text)
        return;
    // Upper-casing can lengthen the text before the cursor ("ß" becomes "SS").
    const QString beforeCursor = normalisedVolumeName(text.left(m_volume->cursorPosition()));
    const int cursor = qMin(int(beforeCursor.size()), int(normalised.size()));
    m_volume->setText(normalised);
    m_volume->setCursorPosition(cursor);
}
