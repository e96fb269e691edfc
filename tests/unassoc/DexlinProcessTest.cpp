/*
 * Runs Dexlin as a separate process against a private program folder and checks what it gives
 * back: the classes in the registry store, the defaults in mimeapps.list, the quick viewer's
 * desktop entry and icon, and the ticks in the settings. The first test sets state up in this
 * process with RegisterFileType and then runs Dexlin twice. The second test lets the viewer take
 * the ticked types at its start, then removes the store or one record, or makes one path
 * read-only, before Dexlin runs. It then compares Dexlin's messages, its exit status and each file
 * against what each case expects.
 */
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
    // The folder lives through both Dexlin runs, so the second run sees the store and
    // mimeapps.list the first one left.
    testsupport::ProgramFolder folder;
    // These bytes are what Dexlin must leave in place. The test compares them after each run, so
    // taking and giving back must not disturb the GIF default or add any line.
    const QByteArray apps = "[Default Applications]\nimage/jpeg=other.desktop\nimage/gif=gifview.desktop\n";
    ASSERT_TRUE(writeFile(DesktopDefaults::mimeAppsPath(), apps));
    // Both .jpg and .gif get a class, but only .jpg and .png are taken below. That leaves .gif as
    // a type Dexlin never took and must not touch.
    ASSERT_TRUE(WriteRegistryString(HKEY_CLASSES_ROOT, ".jpg", "", "jpegfile"));
    ASSERT_TRUE(WriteRegistryString(HKEY_CLASSES_ROOT, ".gif", "", "giffile"));
    ASSERT_TRUE(WriteRegistryString(HKEY_CLASSES_ROOT, ".gif", "Content Type", "image/gif"));
    // EXPECT rather than ASSERT, so a failed take is reported and the rest of the test still
    // checks what Dexlin does.
    EXPECT_TRUE(FileTypes::RegisterFileType(".jpg").done);
    EXPECT_TRUE(FileTypes::RegisterFileType(".png").done);

    // Exit status 0 here means Dexlin reported nothing it could not give back.
    ASSERT_EQ(testsupport::runProgram(folder, "Dexlin"), 0);
    auto str = [](const QString &key, const QString &name = QString()) {
        return GetRegistryString(HKEY_CLASSES_ROOT, key, name);
    };
    EXPECT_EQ(str(".jpg"), "jpegfile");
    // The expected values here are what the .jpg key holds after giving back, not the ones written
    // above, which set only the class.
    EXPECT_EQ(str(".jpg", "Content Type"), "image/file");
    EXPECT_EQ(str(".jpg", "PerceivedType"), "image");
    // .png had no class before it was taken, so giving it back leaves the default value empty.
    EXPECT_EQ(str(".png"), ""); // it had no class before
    EXPECT_EQ(str(".gif"), "giffile");
    EXPECT_EQ(str(".gif", "Content Type"), "image/gif");
    // The untouched type gains no PerceivedType.
    EXPECT_FALSE(QueryValue(HKEY_CLASSES_ROOT, ".gif", "PerceivedType").has_value());
    EXPECT_EQ(fileBytes(DesktopDefaults::mimeAppsPath()), apps);
    EXPECT_FALSE(folder.read("config.ini").size()); // the settings file is not touched

    // The store's bytes after the first run. A second run that changed anything would show up as a
    // difference here.
    const QByteArray store = fileBytes(storePath());
    ASSERT_EQ(testsupport::runProgram(folder, "Dexlin"), 0);
    EXPECT_EQ(fileBytes(storePath()), store);
    EXPECT_EQ(fileBytes(DesktopDefaults::mimeAppsPath()), apps);
}

// Reads a type's tick from the settings, "1" or "0". It also reads the "ass" flag the viewer's
// start sets.
QString tick(const QString &type)
{
    return config::ReadConfigValue(config::kSection, type);
}

// PNG and JPG taken by the viewer (ticked), TIF left; then Dexlin with a
// part of the user's folders read-only (in a mount namespace of its own) or
// lost. A type it cannot give back whole is left exactly as it was: its
// class, the quick viewer's entry listing it with its icon, its default,
// its tick and its record; Dexlin says why and ends with 1. A type it gives
// back loses its tick, and the entry and icon go when no type is left.
TEST(Dexlin, SaysWhatItCannotGiveBackAndClearsTheTicksOfWhatItGave)
{
    // The test skips rather than fails without xdg-mime, which the desktop-default checks below
    // depend on.
    if (QStandardPaths::findExecutable("xdg-mime").isEmpty())
        GTEST_SKIP() << "xdg-mime is missing";
    const QString tarvo = DesktopDefaults::tarvoEntryName();
    const char *noRecord = "the quick viewer opens it, but what opened it before was never recorded";
    // Each case loses at most one thing and makes at most one path read-only. A non-null reason
    // means that type is expected to be left exactly as the viewer left it, and the %-names in a
    // reason are filled in later from the real paths.
    const struct {
        const char *what;
        const char *lost;     // "store", "jpg record" or ""
        const char *readOnly; // "store", "mimeapps", "program", "applications" or ""
        const char *pngSaid, *jpgSaid; // why it could not be given back; nullptr: given back
    } cases[] = {
        {"all writable", "", "", nullptr, nullptr},
        {"store read-only", "", "store", "%store could not be written", "%store could not be written"},
        {"mimeapps.list read-only", "", "mimeapps", "%mimeapps could not be written",
         "%mimeapps could not be written"},
        {"program folder read-only", "", "program", "the program folder %program cannot be written",
         "the program folder %program cannot be written"},
        {"applications folder read-only", "", "applications",
         "the quick viewer's desktop entry in %applications could not be changed",
         "the quick viewer's desktop entry in %applications could not be changed"},
        {"store lost", "store", "", noRecord, noRecord},
        {"JPG's record lost", "jpg record", "", nullptr, noRecord},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case, so no case sees the store or files of the one before.
        testsupport::ProgramFolder folder;
        const QString apps = DesktopDefaults::applicationsFolder();
        // Real entries for the former defaults, so that xdg-mime can name them again once Dexlin
        // gives the types back.
        for (const char *entry : {"oldviewer", "otherjpeg"})
            ASSERT_TRUE(writeFile(apps + "/" + entry + ".desktop",
                                  QByteArray("[Desktop Entry]\nType=Application\nName=") + entry +
                                      "\nExec=true %f\nMimeType=image/png;image/jpeg;\n"));
        ASSERT_TRUE(writeFile(DesktopDefaults::mimeAppsPath(),
                              "[Default Applications]\nimage/png=oldviewer.desktop\nimage/jpeg=otherjpeg.desktop\n"));
        // The viewer's first start takes the ticked types.
        ASSERT_TRUE(WriteRegistryString(HKEY_CLASSES_ROOT, ".png", "", "pngfile"));
        // Only PNG and JPG are ticked. TIF stays "0", and the test checks at the end that Dexlin
        // left it so.
        for (int i = 0; i < 10; ++i) {
            const QString type = FileTypes::typeAt(i);
            ASSERT_TRUE(config::WriteConfigValue(type == "png" || type == "jpg" ? "1" : "0", type));
        }
        {
            // The block ends the viewer before Dexlin runs, so the two programs never write the
            // same files at once.
            testsupport::RunningProgram viewer(folder, QStringLiteral("Vistrel"));
            ASSERT_TRUE(testsupport::waitFor(
                [] { return dde::isRunning(QStringLiteral("Zq1"), QStringLiteral("FormDDE"), 200); }, 20000))
                << "the viewer did not start";
            ASSERT_EQ(viewer.terminate(), 0);
        }
        // "ass" set to "1" shows the viewer's start ran the association step.
        ASSERT_EQ(tick("ass"), "1");
        const QString lost = QString::fromLatin1(c.lost);
        if (lost == "store") {
            ASSERT_TRUE(QFile::remove(storePath())); // as a lost store leaves it
        } else if (lost == "jpg record") {
            // Only JPG's record of its former default goes. PNG's record stays, so PNG is given
            // back while JPG is reported with the no-record reason.
            ASSERT_TRUE(DeleteValue(HKEY_CLASSES_ROOT, ".jpg\\rxundo", "MimeDefault"));
        }
        ASSERT_EQ(folder.desktopDefault("image/png").toStdString(), tarvo.toStdString());
        const QString entry = apps + "/" + tarvo;
        const QString iconPath = DesktopDefaults::tarvoIconPath();
        ASSERT_TRUE(QFileInfo::exists(iconPath)) << iconPath.toStdString();
        // The state before Dexlin runs. It is compared byte for byte only when neither type is
        // given back.
        const QByteArray before[] = {fileBytes(storePath()), fileBytes(entry), fileBytes(iconPath),
                                     fileBytes(DesktopDefaults::mimeAppsPath()), folder.read("config.ini")};

        const QString readOnly = QString::fromLatin1(c.readOnly);
        // For "store" the store's folder is made read-only, not the file itself, so the store
        // cannot be replaced in place.
        const QString path = readOnly == "store"          ? QFileInfo(storePath()).absolutePath()
                             : readOnly == "mimeapps"     ? DesktopDefaults::mimeAppsPath()
                             : readOnly == "program"      ? folder.path()
                             : readOnly == "applications" ? apps
                                                          : QString();
        QByteArray said;
        // Dexlin runs with the chosen path read-only, and its output lands in said. Status 77 is
        // taken to mean that no mount namespace can be made.
        const int status = testsupport::runWithReadOnly(folder.environment(),
                                                        path.isEmpty() ? QStringList() : QStringList{path},
                                                        testsupport::programPath("Dexlin"), {}, &said);
        if (status == 77)
            GTEST_SKIP() << "no mount namespace here";
        // Dexlin ends with 1 when it reports any type, and with 0 otherwise.
        EXPECT_EQ(status, c.pngSaid || c.jpgSaid ? 1 : 0) << said.toStdString();
        QStringList expected;
        // Expected lines come PNG first, then JPG. With the store read-only, for example, the PNG
        // line reads "Dexlin: PNG could not be given back: <store path> could not be written."
        for (const auto &[type, why] : {std::pair{"PNG", c.pngSaid}, std::pair{"JPG", c.jpgSaid}})
            if (why)
                expected << QStringLiteral("Dexlin: %1 could not be given back: %2.")
                                .arg(type, QString::fromLatin1(why))
                                .replace("%store", storePath())
                                .replace("%mimeapps", DesktopDefaults::mimeAppsPath())
                                .replace("%program", folder.path())
                                .replace("%applications", apps);
        // Empty lines are dropped from the output, so a trailing newline does not affect the
        // comparison.
        EXPECT_EQ(QString::fromLocal8Bit(said).split(u'\n', Qt::SkipEmptyParts).join(u'\n').toStdString(),
                  expected.join(u'\n').toStdString());

        // Each type: as it was, or given back.
        const struct {
            const char *type, *mime, *said, *formerDefault, *formerClass;
        } types[] = {
            {"png", "image/png", c.pngSaid, "oldviewer.desktop", "pngfile"},
            {"jpg", "image/jpeg", c.jpgSaid, "otherjpeg.desktop", ""},
        };
        QStringList listed;
        for (const auto &t : types) {
            SCOPED_TRACE(t.type);
            const bool kept = t.said;
            if (kept)
                listed << t.mime;
            EXPECT_EQ(folder.desktopDefault(t.mime).toStdString(),
                      kept ? tarvo.toStdString() : std::string(t.formerDefault));
            EXPECT_EQ(tick(t.type).toStdString(), kept ? "1" : "0");
            // With the store file removed, the classes written before the viewer started are gone,
            // so they are not compared.
            if (lost != "store") {
                // A kept type still has the viewer's class. A given-back one returns to its former
                // class: "pngfile" for PNG, and empty for JPG, which had none.
                EXPECT_EQ(GetRegistryString(HKEY_CLASSES_ROOT, QString(".") + t.type, "").toStdString(),
                          kept ? FileTypes::className(QString(".") + t.type).toStdString() : t.formerClass);
            }
        }
        // The entry lists just the kept MIME types. With JPG's record lost, for example, only
        // image/jpeg remains.
        EXPECT_EQ(DesktopDefaults::tarvoEntryTypes(), listed);
        // The icon goes only when the entry lists no type at all.
        EXPECT_EQ(QFileInfo::exists(iconPath), !listed.isEmpty());
        EXPECT_EQ(tick("tif").toStdString(), "0");
        if (c.pngSaid && c.jpgSaid) {
            // Neither given back: every file as it was, byte for byte.
            const QByteArray after[] = {fileBytes(storePath()), fileBytes(entry), fileBytes(iconPath),
                                        fileBytes(DesktopDefaults::mimeAppsPath()), folder.read("config.ini")};
            // The index in the failure message points at the file in the before and after arrays.
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(after[i].toStdString(), before[i].toStdString()) << i;
        }
    }
}

} // namespace
