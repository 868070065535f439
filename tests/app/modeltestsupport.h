#pragma once

#include "app/appviewmodel.h"
#include "app/deferredworkmodel.h"
#include "app/hostpath.h"
#include "gemdos/gemdosfilesystem.h"
#include "gemdos/volumecheck.h"
#include "host/hostfilesystem.h"
#include "image/diskimagefiles.h"
#include "image/msadiskimage.h"
#include "image/stdiskimage.h"
#include "scriptedprompts.h"
#include "settle.h"
#include "support/sampleimages.h"
#include "support/testarchives.h"
#include "temporaryhome.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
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

// The models need an event loop; one application object serves the whole test run.
class QtCoreEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "floppywright-model-tests";
        static char *argv[] = {name, nullptr};
        m_application = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override { m_application.reset(); }

private:
    std::unique_ptr<QCoreApplication> m_application;
};

inline ::testing::Environment *const qtCoreEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtCoreEnvironment);

inline Bytes readHostFile(const QString &path)
{
    return host::readFile(toStdPath(path));
}

inline void writeHostFile(const QString &path, const Bytes &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    host::writeFile(toStdPath(path), data);
}

// A formatted floppy in memory; fill writes its files.
inline std::shared_ptr<DiskImage>
makeDisk(DiskFormat format, const std::function<void(GEMDOSFilesystem &)> &fill = {})
{
    auto image = formattedImage(format, "TESTDISK");
    if (fill) {
        GEMDOSFilesystem fs(image);
        fill(fs);
    }
    return image;
}

inline void saveAsST(const DiskImage &image, const QString &path)
{
    host::writeFile(toStdPath(path), image.rawData());
}

inline void saveAsMSA(const DiskImage &image, const QString &path)
{
    MSADiskImage msa(image.geometry());
    msa.writeAll(image.rawData());
    msa.save(toStdPath(path));
}

// A "Double Image" file: the 32-byte header, then the sectors.
inline void saveAsDIM(const DiskImage &image, const QString &path)
{
    const DiskGeometry &g = image.geometry();
    Bytes file(32, 0);
    file[0] = 0x42;
    file[1] = 0x42;
    file[6] = std::uint8_t(g.sides - 1);
    file[8] = std::uint8_t(g.sectorsPerTrack);
    file[12] = std::uint8_t(g.tracks - 1);
    const Bytes raw = image.rawData();
    file.insert(file.end(), raw.begin(), raw.end());
    host::writeFile(toStdPath(path), file);
}

// A hard-disk image whose first partition (a GEM one, from sector 1) holds the volume.
inline void saveAsAHD(const DiskImage &image, const QString &path)
{
    const Bytes raw = image.rawData();
    Bytes file(512, 0);
    file[454] = 0x01;
    file[455] = 'G';
    file[456] = 'E';
    file[457] = 'M';
    writeUInt16BE(file, 0, 458);
    writeUInt16BE(file, 1, 460);
    writeUInt16BE(file, 0, 462);
    writeUInt16BE(file, std::uint16_t(raw.size() / 512), 464);
    file.insert(file.end(), raw.begin(), raw.end());
    host::writeFile(toStdPath(path), file);
}

// A gzip'd raw image: the name ends in ".gz".
inline void saveGzipped(const DiskImage &image, const QString &path)
{
    DiskImage::saveContainerBytes(toStdPath(path), image.rawData());
}

// An archive holding the raw image under DISKS/ beside a text file.
inline void saveZipped(const DiskImage &image, const QString &path)
{
    host::writeFile(toStdPath(path),
                    zipArchive({{"README.TXT", {'h', 'i'}}, {"DISKS/DISK.ST", image.rawData()}}));
}

// An archive holding the image as an MSA file.
inline void saveInLZH(const DiskImage &image, const QString &path)
{
    host::writeFile(
        toStdPath(path),
        lzhArchive({{"DISK.MSA", MSADiskImage::encode(image.geometry(), image.sectorData())}}));
}

// Mounts an image file afresh, as another program would see it.
inline std::shared_ptr<GEMDOSFilesystem> mountFile(const QString &path,
                                                   std::optional<int> partition = std::nullopt)
{
    std::shared_ptr<DiskImage> image = loadDiskImage(toStdPath(path), std::nullopt, partition);
    return std::make_shared<GEMDOSFilesystem>(image);
}

inline std::vector<std::string> problemsOf(const DiskImage &image)
{
    std::vector<std::string> texts;
    for (const VolumeProblem &problem : checkVolume(image))
        texts.push_back(problem.text());
    return texts;
}

inline QStringList namesOf(const std::vector<GEMDOSEntry> &entries)
{
    QStringList names;
    for (const GEMDOSEntry &entry : entries)
        names.append(QString::fromStdString(entry.displayName()));
    return names;
}

inline QStringList namesOf(const QList<GEMDOSEntry> &entries)
{
    return namesOf(std::vector<GEMDOSEntry>(entries.begin(), entries.end()));
}

// A temporary home, temporary folder and settings file, and an application model that uses
// them, for each test.
class ModelTest : public ::testing::Test
{
protected:
    void SetUp() override { app = std::make_unique<AppViewModel>(prompts, settingsPath()); }

    void TearDown() override { app.reset(); }

    QString path(const QString &relative) const { return m_home.path(relative); }
    QString settingsPath() const { return path("settings.ini"); }

    void openDisk(const QString &file)
    {
        app->openDisk(file);
        settle({app.get()});
    }

    ScriptedPrompts prompts;
    std::unique_ptr<AppViewModel> app;

private:
    TemporaryHome m_home;
};
