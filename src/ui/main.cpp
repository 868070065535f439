/*
 * Starts the program: it names the application for Qt, sets up the icon themes and parses the
 * command line, then builds the prompts, the application model and the window in that order, since
 * each takes the one before. After the window is shown, the first image path given is opened; then
 * the event loop runs until the application quits.
 */
#include "app/appviewmodel.h"
#include "app/prompttexts.h"
#include "ui/dialogprompts.h"
#include "ui/iconprovider.h"
#include "ui/mainwindowview.h"
#include "version.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName("Floppywright");
    QApplication::setOrganizationName("Floppywright");
    QApplication::setApplicationVersion(floppywrightVersion);
    QApplication::setDesktopFileName("floppywright");
    IconProvider::setUpThemes();

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QCoreApplication::translate("main", "A file manager for Atari ST disk images."));
    parser.addHelpOption();
    parser.addVersionOption();
    // The help text lists the accepted extensions, each with a leading dot and joined by ", ", so
    // two extensions a and b read ".a, .b".
    parser.addPositionalArgument("image",
                                 QCoreApplication::translate("main", "A disk image to open (%1).")
                                     .arg("." + prompttexts::openPanelExtensions.join(", .")));
    parser.process(application);

    DialogPrompts prompts;
    AppViewModel app(prompts);
    MainWindowView window(app);
    window.show();

    // The desktop hands over files to open this way; the model reports unsupported ones.
    const QStringList images = parser.positionalArguments();
    // Only the first positional argument is opened; a relative path is resolved against the
    // working folder.
    if (!images.isEmpty())
        app.openDisk(QFileInfo(images.first()).absoluteFilePath());

    return application.exec();
}
