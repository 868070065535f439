#pragma once

#include "../app/scriptedprompts.h"
#include "../app/settle.h"
#include "../app/temporaryhome.h"
#include "app/appviewmodel.h"
#include "app/deferredworkmodel.h"
#include "app/hostpath.h"
#include "gemdos/gemdosfilesystem.h"
#include "host/hostfilesystem.h"
#include "image/msadiskimage.h"
#include "image/stdiskimage.h"
#include "panes/diskpaneviewmodel.h"
#include "panes/localpaneviewmodel.h"
#include "panes/panetransfer.h"
#include "support/testarchives.h"
#include "ui/mainwindowview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList &texts, std::ostream *out)
{
    *out << '{' << texts.join(", ").toStdString() << '}';
}

// Calls handle with the next modal dialog once it is on screen, from inside its event loop.
// A dialog that never shows fails the test instead of hanging it.
inline void whenModalShows(std::function<void(QWidget *)> handle)
{
    auto *timer = new QTimer;
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, handle, waited] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) {
            if (++*waited > 500) {
                ADD_FAILURE() << "no dialog was shown";
                timer->deleteLater();
                timer->stop();
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        handle(modal);
    });
    timer->start(10);
}

// What an alert showed, its buttons from left to right.
struct ShownAlert
{
    QString title;
    QString text;
    QString informativeText;
    QStringList buttons;
    QString defaultButton;
};

// A button's text as the user reads it: "&&" shows one "&", a single "&" marks a shortcut key.
inline QString visibleText(const QString &text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

inline ShownAlert describe(QWidget *modal)
{
    auto *box = qobject_cast<QMessageBox *>(modal);
    EXPECT_NE(box, nullptr) << "the dialog is not an alert";
    if (!box)
        return {};
    QList<QAbstractButton *> buttons = box->buttons();
    std::sort(buttons.begin(), buttons.end(), [](QAbstractButton *a, QAbstractButton *b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    ShownAlert shown{box->windowTitle(), box->text(), box->informativeText(), {}, {}};
    for (QAbstractButton *button : buttons)
        shown.buttons << visibleText(button->text());
    if (box->defaultButton())
        shown.defaultButton = visibleText(box->defaultButton()->text());
    return shown;
}

inline void clickButton(QWidget *modal, const QString &title)
{
    for (QAbstractButton *button : modal->findChildren<QAbstractButton *>()) {
        if (visibleText(button->text()) == title && button->isVisible()) {
            button->click();
            return;
        }
    }
    ADD_FAILURE() << "no button " << title.toStdString();
}

// Answers the next alert with the button of that title and tells what it showed.
inline void answerAlert(const QString &button, ShownAlert *shown = nullptr)
{
    whenModalShows([button, shown](QWidget *modal) {
        if (shown)
            *shown = describe(modal);
        clickButton(modal, button);
    });
}

inline void writeHostFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

inline QByteArray readHostFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A formatted 720 KB floppy labelled TEST written to an image file, MSA for an .msa name, a
// Double Image for a .dim name and raw otherwise; fill adds its contents.
inline void writeImageFile(const QString &path,
                           const std::function<void(GEMDOSFilesystem &)> &fill = {})
{
    auto image = std::make_shared<STDiskImage>(geometry(DiskFormat::ds_dd_9));
    const auto fs = GEMDOSFilesystem::format(image, DiskFormat::ds_dd_9, "TEST");
    if (fill)
        fill(*fs);
    if (path.endsWith(".msa", Qt::CaseInsensitive)) {
        MSADiskImage msa(image->geometry());
        msa.writeAll(image->rawData());
        msa.save(toStdPath(path));
    } else if (path.endsWith(".gz", Qt::CaseInsensitive)) {
        image->save(toStdPath(path));
    } else if (path.endsWith(".zip", Qt::CaseInsensitive)) {
        host::writeFile(toStdPath(path), zipArchive({{"DISK.ST", image->rawData()}}));
    } else if (path.endsWith(".dim", Qt::CaseInsensitive)) {
        const DiskGeometry &g = image->geometry();
        Bytes file(32, 0);
        file[0] = file[1] = 0x42;
        file[6] = std::uint8_t(g.sides - 1);
        file[8] = std::uint8_t(g.sectorsPerTrack);
        file[12] = std::uint8_t(g.tracks - 1);
        const Bytes raw = image->rawData();
        file.insert(file.end(), raw.begin(), raw.end());
        host::writeFile(toStdPath(path), file);
    } else {
        host::writeFile(toStdPath(path), image->rawData());
    }
}

inline Bytes bytesOf(const char *text)
{
    return Bytes(text, text + std::strlen(text));
}

// Scripted prompts that also keep every text prompt's request, to check what it showed.
class RecordingPrompts : public ScriptedPrompts
{
public:
    std::optional<QString> askText(const TextInputRequest &request) override
    {
        requests.push_back(request);
        return ScriptedPrompts::askText(request);
    }

    std::vector<TextInputRequest> requests;
};

// A temporary home, temporary folder and settings file, the application model on scripted
// prompts, and the main window over them.
class UiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A dialog nobody answers would wait forever: fail and close it instead.
        QObject::connect(&m_watchdog, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible()) {
                m_modalSeen = 0;
                return;
            }
            if (++m_modalSeen < 30)
                return;
            ADD_FAILURE() << "unexpected dialog: " << modal->windowTitle().toStdString() << " / "
                          << describe(modal).informativeText.toStdString();
            modal->close();
        });
        m_watchdog.start(100);
        app = std::make_unique<AppViewModel>(prompts, path("settings.ini"));
        window = std::make_unique<MainWindowView>(*app);
        settleAll();
    }

    void TearDown() override
    {
        m_watchdog.stop();
        window.reset();
        app.reset();
    }

    QString path(const QString &relative) const { return m_home.path(relative); }

    // Also delivers the window's queued reactions to notifications, and what they start.
    void settleAll()
    {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            settle({app.get(), &window->diskVM(), &window->localVM(), &window->transfer()});
        }
    }

    // Opens an image holding DOCS/ (A.TXT), GAME.PRG, README.TXT and NOTES.TXT.
    void openSampleDisk()
    {
        imageFile = path("home/GAMES.ST");
        writeImageFile(imageFile, [](GEMDOSFilesystem &fs) {
            const GEMDOSEntry docs = fs.createDirectory("DOCS", 0);
            fs.writeFile("A.TXT", bytesOf("inside docs"), docs.startCluster);
            fs.writeFile("GAME.PRG", bytesOf("program"), 0);
            fs.writeFile("README.TXT", bytesOf("read me"), 0);
            fs.writeFile("NOTES.TXT", bytesOf("notes"), 0);
        });
        app->openDisk(imageFile);
        settleAll();
    }

    // The names listed in the image pane, in display order.
    QStringList diskNames() const
    {
        QStringList names;
        for (const GEMDOSEntry &entry : window->diskVM().entries())
            names << QString::fromStdString(entry.displayName());
        return names;
    }

    int diskRow(const QString &name) const { return int(diskNames().indexOf(name)); }

    GEMDOSEntry diskEntry(const QString &name) const
    {
        const int row = diskRow(name);
        EXPECT_GE(row, 0) << name.toStdString() << " is not listed";
        return row >= 0 ? window->diskVM().entries().at(row) : GEMDOSEntry{};
    }

    RecordingPrompts prompts;
    std::unique_ptr<AppViewModel> app;
    std::unique_ptr<MainWindowView> window;
    QString imageFile;

private:
    TemporaryHome m_home;
    QTimer m_watchdog;
    int m_modalSeen = 0;
};
