#include "ui/iconprovider.h"

#include <QApplication>
#include <gtest/gtest.h>

// The widgets need a QApplication for the whole run; without a display they draw offscreen.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    QApplication::setApplicationVersion("1.0");
    IconProvider::setUpThemes();
    return RUN_ALL_TESTS();
}
