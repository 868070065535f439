#pragma once

#include "image/diskgeometry.h"

#include <QDialog>

class AppViewModel;
class ClampedSpinBox;
class InfoBadge;
class QButtonGroup;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// The sheet in which a blank, formatted floppy is created from a preset or a custom geometry.
class NewDiskSheetView : public QDialog
{
    Q_OBJECT

public:
    explicit NewDiskSheetView(AppViewModel &appVM, QWidget *parent = nullptr);

    CreationFormat selectedOption() const;
    void setSelectedOption(const CreationFormat &option);
    // The custom geometry as the fields hold it, 512 bytes per sector.
    DiskGeometry customGeometry() const;
    QString volumeName() const;

    // Upper case (full case mapping), cut to 11 user-perceived characters.
    static QString normalisedVolumeName(const QString &text);
    // "720 KB": the capacity in whole kilobytes.
    static QString capacityText(const DiskGeometry &geometry);

    // The controls, for keyboard focus order and tests.
    ClampedSpinBox *tracksField() const { return m_tracks; }
    ClampedSpinBox *sidesField() const { return m_sides; }
    ClampedSpinBox *sectorsField() const { return m_sectors; }
    QLineEdit *volumeField() const { return m_volume; }
    QList<InfoBadge *> badges() const;
    QPushButton *createButton() const { return m_create; }
    QPushButton *cancelButton() const { return m_cancel; }

public slots:
    // Starts the creation in the application model and closes the sheet at once.
    void create();

private:
    QWidget *buildHeader();
    QWidget *buildFormatSection();
    QWidget *buildPresetDetails();
    QWidget *buildCustomDetails();
    QWidget *buildVolumeSection();
    QWidget *buildEditingCard(const QString &label, ClampedSpinBox *field);
    void updateDetails();
    void normaliseVolumeField(const QString &text);

    AppViewModel &m_app;
    QButtonGroup *m_options;
    QStackedWidget *m_details;
    QList<InfoBadge *> m_presetBadges;
    ClampedSpinBox *m_tracks;
    ClampedSpinBox *m_sides;
    ClampedSpinBox *m_sectors;
    InfoBadge *m_customCapacity;
    QLineEdit *m_volume;
    QPushButton *m_cancel;
    QPushButton *m_create;
};
