/*
 * Checks that every visible control of the main window and of the new-disk sheet has an accessible
 * name. unnamedControls walks all child widgets and keeps buttons, line edits, spin boxes, combo
 * boxes and item views. It lists each one whose accessible interface is missing or whose name is
 * blank.
 */
#include "ui/newdisksheetview.h"
#include "uitestsupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace {

// The controls under root that a screen reader would announce without a name.
QStringList unnamedControls(QWidget *root)
{
    QStringList unnamed;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        const bool control =
            qobject_cast<QAbstractButton *>(widget) || qobject_cast<QLineEdit *>(widget) ||
            qobject_cast<QAbstractSpinBox *>(widget) || qobject_cast<QComboBox *>(widget) ||
            qobject_cast<QAbstractItemView *>(widget);
        // A spin box's own field goes by the spin box's name.
        const bool partOfSpinBox = qobject_cast<QAbstractSpinBox *>(widget->parentWidget());
        // Hidden controls are skipped, judged by visibility relative to root.
        if (!control || partOfSpinBox || !widget->isVisibleTo(root))
            continue;
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        if (!accessible || accessible->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << QString("%1 %2 (%3)")
                           .arg(widget->metaObject()->className(), widget->objectName(),
                                widget->parentWidget()->metaObject()->className());
    }
    return unnamed;
}

using AccessibilityTest = UiTest;

TEST_F(AccessibilityTest, EveryControlHasAName)
{
    window->show();
    openSampleDisk();
    EXPECT_EQ(unnamedControls(window.get()), QStringList{});

    NewDiskSheetView sheet(*app, window.get());
    sheet.show();
    // Checked once with a preset and once with the custom option selected.
    for (const bool custom : {false, true}) {
        sheet.setSelectedOption(custom ? CreationFormat::custom()
                                       : CreationFormat::fromPreset(DiskFormat::ds_dd_9));
        EXPECT_EQ(unnamedControls(&sheet), QStringList{}) << custom;
    }
}

} // namespace
