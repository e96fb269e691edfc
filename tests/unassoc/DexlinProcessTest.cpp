#include "tests/support/TestSupport.h"
#include "platform/dde/Dde.h"
#include "platform/registry/DesktopDefaults.h"
#include "platform/registry/FileTypes.h"
#include "platform/registry/Registry.h"
#include "platform/profile/ConfigFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace registry;

namespace {

using testsupport::fileBytes;
using testsupport::writeFile;


// Dexlin gives back what the viewer took, leaves a type it never took, and
// a second run changes nothing.
TEST(Dexlin, RestoresTakenTypesOnlyAndTwiceIsOnce)
{
    testsupport::ProgramFolder folder;
    const QByteArray apps = "[Default Applications]\nimage/jpeg=other.desktop\nimage/gif=gifview.desktop\n";
    ASSERT_TRUE(writeFile(DesktopDefaults::mimeAppsPath(), apps));
    ASSERT_TRUE(WriteRegistryString(HKEY_CLASSES_ROOT, ".jpg", "", "jpegfile"));
    ASSERT_TRUE(WriteRegistryString(HKEY_CLASSES_ROOT, ".gif", "", "giffile"));
    ASSERT_TRUE(WriteRegistryString(HKEY_CLASSES_ROOT, ".gif", "Content Type", "image/gif"));
    EXPECT_TRUE(FileTypes::RegisterFileType(".jpg").done);
    EXPECT_TRUE(FileTypes::RegisterFileType(".png").done);

    ASSERT_EQ(testsupport::runProgram(folder, "Dexlin"), 0);
    auto str = [](const QString &key, const QString &name = QString()) {
        return GetRegistryString(HKEY_CLASSES_ROOT, key, name);
    };
    EXPECT_EQ(str(".jpg"), "jpegfile");
    EXPECT_EQ(str(".jpg", "Content Type"), "image/file");
    EXPECT_EQ(str(".jpg", "PerceivedType"), "image");
    EXPECT_EQ(str(".png"), ""); // it had no class before
    EXPECT_EQ(str(".gif"), "giffile");
    EXPECT_EQ(str(".gif", "Content Type"), "image/gif");
    EXPECT_FALSE(QueryValue(HKEY_CLASSES_ROOT, ".gif", "PerceivedType").has_value());
    EXPECT_EQ(fileBytes(DesktopDefaults::mimeAppsPath()), apps);
    EXPECT_FALSE(folder.read("config.ini").size()); // the settings file is not touched

    const QByteArray store = fileBytes(storePath());
    ASSERT_EQ(testsupport::runProgram(folder, "Dexlin"), 0);
    EXPECT_EQ(fileBytes(storePath()), store);
    EXPECT_EQ(fileBytes(DesktopDefaults::mimeAppsPath()), apps);
}

// Runs Dexlin with the given files or folders read-only to it: each is
// bound read-only onto itself in a mount namespace of the program's own, so
// that not even root writes there. Returns the exit status (77: no such
// namespace here) and what it said.
int runDexlinWithReadOnly(const testsupport::ProgramFolder &folder, const QStringList &readOnly, QByteArray *said)
{
    QString script;
    for (int i = 0; i < readOnly.size(); ++i)
        script += QStringLiteral("mount --bind \"$%1\" \"$%1\" && mount -o remount,bind,ro \"$%1\" || exit 77; ")
                      .arg(i + 1);
    script += QStringLiteral("exec \"$0\"");
    QStringList args = ::geteuid() == 0 ? QStringList{"-m"} : QStringList{"-r", "-m"};
    args << "sh" << "-c" << script << testsupport::programPath("Dexlin") << readOnly;
    QProcess p;
    p.setProcessEnvironment(folder.environment());
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("unshare"), args);
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished(3000);
        return -1;
    }
    *said = p.readAll();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -3;
}

QString tick(const QString &type)
{
    return config::ReadConfigValue(config::kSection, type);
}

// PNG and JPG taken by the viewer (ticked), TIF left; then Dexlin with parts
// of the user's folders read-only. What it cannot give back keeps the quick
// viewer, its tick and its record, and Dexlin says why and ends with 1;
// what it gives back loses its tick.
TEST(Dexlin, SaysWhatItCannotGiveBackAndClearsTheTicksOfWhatItGave)
{
    if (QStandardPaths::findExecutable("xdg-mime").isEmpty())
        GTEST_SKIP() << "xdg-mime is missing";
    const QString tarvo = DesktopDefaults::tarvoEntryName();
    const struct {
        const char *what;
        bool recorded; // the store keeps what the types had, or is lost
        const char *readOnly; // "store", "mimeapps", "program" or ""
        int status;
        const char *said; // how the lines about PNG and JPG go on
        const char *pngDefault;
        const char *tick; // of png and jpg afterwards
    } cases[] = {
        {"all writable", true, "", 0, nullptr, "oldviewer.desktop", "0"},
        {"store read-only", true, "store", 1, "could not be given back: %store could not be written.", nullptr, "1"},
        {"mimeapps.list read-only", true, "mimeapps", 1, "could not be given back: %mimeapps could not be written.",
         nullptr, "1"},
        {"program folder read-only", true, "program", 1, "was given back, but its tick stays: the program folder",
         "oldviewer.desktop", "1"},
        {"default without a record", false, "", 1, "could not be given back: the quick viewer opens it, but what "
                                                    "opened it before was never recorded.", nullptr, "1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ProgramFolder folder;
        const QString apps = DesktopDefaults::applicationsFolder();
        for (const char *entry : {"oldviewer", "otherjpeg"})
            ASSERT_TRUE(writeFile(apps + "/" + entry + ".desktop",
                                  QByteArray("[Desktop Entry]\nType=Application\nName=") + entry +
                                      "\nExec=true %f\nMimeType=image/png;image/jpeg;\n"));
        ASSERT_TRUE(writeFile(DesktopDefaults::mimeAppsPath(),
                              "[Default Applications]\nimage/png=oldviewer.desktop\nimage/jpeg=otherjpeg.desktop\n"));
        // The viewer's first start takes the ticked types.
        ASSERT_TRUE(WriteRegistryString(HKEY_CLASSES_ROOT, ".png", "", "pngfile"));
        for (int i = 0; i < 10; ++i) {
            const QString type = FileTypes::typeAt(i);
            ASSERT_TRUE(config::WriteConfigValue(type == "png" || type == "jpg" ? "1" : "0", type));
        }
        {
            testsupport::RunningProgram viewer(folder, QStringLiteral("Vistrel"));
            ASSERT_TRUE(testsupport::waitFor(
                [] { return dde::isRunning(QStringLiteral("Zq1"), QStringLiteral("FormDDE"), 200); }, 20000))
                << "the viewer did not start";
            ASSERT_EQ(viewer.terminate(), 0);
        }
        ASSERT_EQ(tick("ass"), "1");
        if (!c.recorded) {
            ASSERT_TRUE(QFile::remove(storePath())); // as a lost store leaves it
        }
        ASSERT_EQ(folder.desktopDefault("image/png").toStdString(), tarvo.toStdString());
        const QByteArray config = folder.read("config.ini");

        const QString readOnly = QString::fromLatin1(c.readOnly);
        const QString path = readOnly == "store"      ? QFileInfo(storePath()).absolutePath()
                             : readOnly == "mimeapps" ? DesktopDefaults::mimeAppsPath()
                             : readOnly == "program"  ? folder.path()
                                                      : QString();
        QByteArray said;
        const int status = runDexlinWithReadOnly(folder, path.isEmpty() ? QStringList() : QStringList{path}, &said);
        if (status == 77)
            GTEST_SKIP() << "no mount namespace here";
        EXPECT_EQ(status, c.status) << said.toStdString();
        const QStringList lines = QString::fromLocal8Bit(said).split(u'\n', Qt::SkipEmptyParts);
        if (c.said) {
            QString expected = QString::fromLatin1(c.said);
            expected.replace("%store", storePath()).replace("%mimeapps", DesktopDefaults::mimeAppsPath());
            ASSERT_EQ(lines.size(), 2) << said.toStdString();
            EXPECT_TRUE(lines[0].startsWith("Dexlin: PNG " + expected)) << said.toStdString();
            EXPECT_TRUE(lines[1].startsWith("Dexlin: JPG " + expected)) << said.toStdString();
        } else {
            EXPECT_TRUE(lines.isEmpty()) << said.toStdString();
        }
        const QString pngDefault = c.pngDefault ? QString::fromLatin1(c.pngDefault) : tarvo;
        EXPECT_EQ(folder.desktopDefault("image/png").toStdString(), pngDefault.toStdString());
        EXPECT_EQ(folder.desktopDefault("image/jpeg").toStdString(),
                  c.pngDefault ? "otherjpeg.desktop" : tarvo.toStdString());
        if (c.pngDefault) {
            EXPECT_EQ(GetRegistryString(HKEY_CLASSES_ROOT, ".png", "").toStdString(), "pngfile");
        }
        if (readOnly == "store" || readOnly == "mimeapps") {
            // The record stays for the next run.
            EXPECT_EQ(GetRegistryString(HKEY_CLASSES_ROOT, ".png\\rxundo", "MimeDefault").toStdString(),
                      "oldviewer.desktop");
        }
        EXPECT_EQ(tick("png").toStdString(), c.tick);
        EXPECT_EQ(tick("jpg").toStdString(), c.tick);
        EXPECT_EQ(tick("tif").toStdString(), "0");
        if (c.status != 0) {
            EXPECT_EQ(folder.read("config.ini"), config);
        }
    }
}

} // namespace
