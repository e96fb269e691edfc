/*
 * Exercises FileTypes registration and restoration against the registry store and the desktop's
 * mimeapps.list, desktop entry and MIME cache. RegisterFileType points an extension at a
 * Vell.<EXT> class, keeps the former class under rxundo and makes the Tarvo entry the desktop
 * default. RestoreFileType puts the class and the default back. Many tests take byte-for-byte
 * snapshots of files and folders before registering and compare them after restoring, so a restore
 * must leave no trace, folders it created included.
 */
#include "tests/support/TestSupport.h"
#include "platform/paths/ProgramFolder.h"
#include "platform/registry/DesktopDefaults.h"
#include "platform/registry/FileTypes.h"
#include "platform/registry/Registry.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace registry;

namespace {

using testsupport::fileBytes;
using testsupport::writeFile;



// An empty name reads the key's default value.
QString str(const QString &key, const QString &name = QString())
{
    return GetRegistryString(HKEY_CLASSES_ROOT, key, name);
}

// Holds an added association and defaults for JPEG and plain text, so the byte-for-byte restore
// also covers lines that are not Tarvo's.
const QByteArray kMimeApps = "[Added Associations]\nimage/jpeg=gimp.desktop;\n\n"
                             "[Default Applications]\nimage/jpeg=other.desktop\ntext/plain=editor.desktop\n";

class FileTypesTest : public ::testing::Test {
protected:
    // Looping tests below make a fresh ProgramFolder for each case as well.
    testsupport::ProgramFolder folder;
};

TEST_F(FileTypesTest, RegisterWritesTheLayoutAndRestoreGivesTheClassBack)
{
    // The former class jpegfile is set first so the test can see it kept under rxundo and then
    // given back.
    ASSERT_TRUE(WriteRegistryString(HKEY_CLASSES_ROOT, ".jpg", "", "jpegfile"));
    EXPECT_TRUE(FileTypes::RegisterFileType(".jpg").done);
    EXPECT_EQ(str(".jpg"), "Vell.JPG");
    EXPECT_EQ(str(".jpg", "Content Type"), ".JPG");
    EXPECT_EQ(str(".jpg", "PerceivedType"), "Vell Image");
    EXPECT_EQ(str(".jpg\\rxundo"), "jpegfile");
    EXPECT_EQ(str("Vell.JPG"), "Vell.JPG Image");
    EXPECT_EQ(QueryValue(HKEY_CLASSES_ROOT, "Vell.JPG", "EditFlags")->type, REG_DWORD);
    EXPECT_EQ(str("Vell.JPG\\DefaultIcon"), paths::assetPath("Images/Jpg.ico"));
    ASSERT_TRUE(QueryValue(HKEY_CLASSES_ROOT, "Vell.JPG\\Shell\\Open", "").has_value());
    // The program path is quoted and the file passed as one argument.
    EXPECT_EQ(str("Vell.JPG\\Shell\\Open\\Command"), '"' + paths::programPath("Tarvo") + "\" \"%1\"");

    // Registering again keeps the class the type had before the first time.
    EXPECT_TRUE(FileTypes::RegisterFileType(".jpg").done);
    // A second register must not overwrite rxundo with Vell.JPG, the class it set itself.
    EXPECT_EQ(str(".jpg\\rxundo"), "jpegfile");

    EXPECT_TRUE(FileTypes::RestoreFileType("jpg").done);
    EXPECT_EQ(str(".jpg"), "jpegfile");
    EXPECT_EQ(str(".jpg", "Content Type"), "image/file");
    EXPECT_EQ(str(".jpg", "PerceivedType"), "image");
    // Restoring changes the .jpg values back but leaves rxundo and the Vell.JPG class in place.
    EXPECT_EQ(str(".jpg\\rxundo"), "jpegfile");
    EXPECT_EQ(str("Vell.JPG\\Shell\\Open\\Command"), '"' + paths::programPath("Tarvo") + "\" \"%1\"");
}

TEST_F(FileTypesTest, IconsOnlyForTheTableAndTiff)
{
    EXPECT_TRUE(FileTypes::RegisterFileType(".tiff").done);
    EXPECT_TRUE(FileTypes::RegisterFileType(".xyz").done);
    EXPECT_EQ(str("Vell.TIFF\\DefaultIcon"), paths::assetPath("Images/Tif.ico"));
    // An extension outside the icon table gets the class and the open command, but no DefaultIcon
    // key.
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "Vell.XYZ\\DefaultIcon"));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, "Vell.XYZ\\Shell\\Open\\Command"));
}

// A type the viewer never took over keeps its class, its values and its
// desktop default.
TEST_F(FileTypesTest, RestoringATypeNeverTakenChangesNothing)
{
    ASSERT_TRUE(WriteRegistryString(HKEY_CLASSES_ROOT, ".png", "", "pngfile"));
    ASSERT_TRUE(WriteRegistryString(HKEY_CLASSES_ROOT, ".png", "Content Type", "image/png"));
    ASSERT_TRUE(writeFile(DesktopDefaults::mimeAppsPath(), "[Default Applications]\nimage/png=viewer.desktop\n"));
    const QByteArray store = fileBytes(storePath()), apps = fileBytes(DesktopDefaults::mimeAppsPath());
    // None of these types was taken over, so neither the store nor mimeapps.list may change by a
    // byte.
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(FileTypes::RestoreFileType(FileTypes::typeAt(i)).done);
    EXPECT_EQ(fileBytes(storePath()), store);
    EXPECT_EQ(fileBytes(DesktopDefaults::mimeAppsPath()), apps);
}

TEST_F(FileTypesTest, DesktopDefaultGoesToTarvoAndComesBackByteForByte)
{
    // The starting states are a file with a JPEG default, no file at all, and a file with no
    // [Default Applications] section.
    const struct { const char *what; std::optional<QByteArray> before; } cases[] = {
        {"with a former default", kMimeApps},
        {"without a mimeapps.list", std::nullopt},
        {"with no default section", QByteArray("[Added Associations]\nimage/png=a.desktop;\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ProgramFolder fresh;
        const QString apps = DesktopDefaults::mimeAppsPath();
        if (c.before) {
            ASSERT_TRUE(writeFile(apps, *c.before));
        }
        EXPECT_TRUE(FileTypes::RegisterFileType(".jpg").done);
        EXPECT_EQ(DesktopDefaults::defaultApplication("image/jpeg"), DesktopDefaults::tarvoEntryName());
        // Once given back, a second round leaves the same files.
        EXPECT_TRUE(FileTypes::RestoreFileType("jpg").done);
        // When there was no file before, the bytes are compared with the "(missing)" marker, which
        // is what the test expects fileBytes to return for an absent file.
        EXPECT_EQ(fileBytes(apps), c.before.value_or("(missing)"));
        // The store after the first round is the reference that a double register and one more
        // restore must reproduce.
        const QByteArray store = fileBytes(storePath());
        EXPECT_TRUE(FileTypes::RegisterFileType(".jpg").done);
        EXPECT_TRUE(FileTypes::RegisterFileType(".jpg").done);
        EXPECT_TRUE(FileTypes::RestoreFileType("jpg").done);
        EXPECT_EQ(fileBytes(apps), c.before.value_or("(missing)"));
        EXPECT_EQ(fileBytes(storePath()), store);
    }
}

TEST_F(FileTypesTest, DefaultChosenElsewhereAfterwardsIsLeftAlone)
{
    ASSERT_TRUE(writeFile(DesktopDefaults::mimeAppsPath(), kMimeApps));
    EXPECT_TRUE(FileTypes::RegisterFileType(".jpg").done);
    // Another default chosen after Tarvo took JPEG must survive the restore rather than being
    // replaced by the old default.
    ASSERT_TRUE(DesktopDefaults::setDefaultApplication("image/jpeg", QString("later.desktop")));
    EXPECT_TRUE(FileTypes::RestoreFileType("jpg").done);
    EXPECT_EQ(DesktopDefaults::defaultApplication("image/jpeg"), QString("later.desktop"));
}

TEST_F(FileTypesTest, DesktopEntryStartsTarvoWithOneFile)
{
    EXPECT_TRUE(FileTypes::RegisterFileType(".png").done);
    const QString entry = fileBytes(DesktopDefaults::applicationsFolder() + "/vistrel-tarvo.desktop");
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(entry.contains("\nExec=" + DesktopDefaults::execLine(paths::programPath("Tarvo")) + "\n"));
    EXPECT_TRUE(entry.contains("\nMimeType=image/png;\n"));
    // Takes the text after "Icon=" up to the line end and checks that it loads as an image.
    const QString icon = entry.section("\nIcon=", 1).section('\n', 0, 0);
    EXPECT_FALSE(QImage(icon).isNull()) << icon.toStdString();

    // Plain paths go in bare before %f, and a path with a space is double-quoted. Inside the
    // quotes, each of ", $ and ` gets a backslash and every backslash is then doubled, so a quote
    // becomes two backslashes and the quote, and a lone backslash becomes four. A % becomes %%.
    const struct { const char *path; const char *exec; } quoting[] = {
        {"/opt/v/Tarvo", "/opt/v/Tarvo %f"},
        {"/my pics/Tarvo", "\"/my pics/Tarvo\" %f"},
        {"/a\"b$c`d/Tarvo", "\"/a\\\\\"b\\\\$c\\\\`d/Tarvo\" %f"},
        {"/back\\slash/Tarvo", "\"/back\\\\\\\\slash/Tarvo\" %f"},
        {"/100%/Tarvo", "/100%%/Tarvo %f"},
    };
    for (const auto &q : quoting)
        EXPECT_EQ(DesktopDefaults::execLine(q.path), QString::fromUtf8(q.exec)) << q.path;

}

// Every file and folder under a folder, relative, with each file's bytes.
QStringList tree(const QString &root)
{
    // Files add "=" and their bytes in hex, while folders add nothing; sorting lets two snapshots
    // compare equal whatever the walk order.
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out << QDir(root).relativeFilePath(path) + (it.fileInfo().isDir() ? QString() : u'=' + fileBytes(path).toHex());
    }
    out.sort();
    return out;
}

// The entry lists the types taken over now; when the last one is given
// back, the entry, its icon and the folders made for them go, and folders
// that were there before stay.
TEST_F(FileTypesTest, EntryListsTheTakenTypesAndGoesWithTheLast)
{
    // "(none)" removes the data folder, a trailing slash makes a folder, and anything else writes
    // a small desktop entry.
    const struct { const char *what; QStringList before; } cases[] = {
        {"no folders yet", {}},
        {"an empty applications folder", {"applications/"}},
        {"an entry of the user's own and an icon folder", {"applications/editor.desktop", "icons/hicolor/"}},
        {"no data folder at all", {"(none)"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ProgramFolder fresh;
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        for (const QString &f : c.before) {
            if (f == "(none)") {
                ASSERT_TRUE(QDir(data).removeRecursively());
            } else if (f.endsWith(u'/')) {
                ASSERT_TRUE(QDir().mkpath(data + u'/' + f));
            } else {
                ASSERT_TRUE(writeFile(data + u'/' + f, "[Desktop Entry]\nName=Editor\n"));
            }
        }
        const QStringList before = tree(data);

        EXPECT_TRUE(FileTypes::RegisterFileType(".jpg").done);
        EXPECT_TRUE(FileTypes::RegisterFileType(".tif").done);
        EXPECT_TRUE(FileTypes::RegisterFileType(".png").done);
        EXPECT_TRUE(FileTypes::RestoreFileType("png").done);
        // After png is given back, the entry still lists tiff and jpeg in this order.
        EXPECT_EQ(DesktopDefaults::tarvoEntryTypes().join(u' ').toStdString(), "image/tiff image/jpeg");
        EXPECT_TRUE(FileTypes::RestoreFileType("tif").done);
        EXPECT_EQ(DesktopDefaults::tarvoEntryTypes().join(u' ').toStdString(), "image/jpeg");
        EXPECT_TRUE(FileTypes::RestoreFileType("jpg").done);
        EXPECT_EQ(tree(data).join(u'\n').toStdString(), before.join(u'\n').toStdString());
        // The data folder exists afterwards only if it existed before.
        EXPECT_EQ(QFileInfo::exists(data), c.before != QStringList{"(none)"});
    }
}

// A MIME cache the user's folder already holds outranks the system's
// defaults, so it is built again whenever it names other types for the
// quick viewer than the entry lists; without one none is written.
TEST_F(FileTypesTest, UsersMimeCacheFollowsTheEntry)
{
    if (QStandardPaths::findExecutable("update-desktop-database").isEmpty())
        GTEST_SKIP() << "update-desktop-database is missing";
    const QString apps = DesktopDefaults::applicationsFolder();
    const QString cache = apps + "/mimeinfo.cache";
    // Collects the types whose cache line names the Tarvo entry, taking each line's text before
    // "=", sorted.
    auto namedTypes = [&] {
        QStringList types;
        for (const QByteArray &line : fileBytes(cache).split('\n'))
            if (line.contains("vistrel-tarvo.desktop"))
                types << QString::fromUtf8(line.left(line.indexOf('=')));
        types.sort();
        return types;
    };

    // Without a cache nothing builds one.
    EXPECT_TRUE(FileTypes::RegisterFileType(".jpg").done);
    DesktopDefaults::NotifyAssociationsChanged();
    EXPECT_FALSE(QFileInfo::exists(cache));
    EXPECT_TRUE(FileTypes::RestoreFileType("jpg").done);

    ASSERT_TRUE(writeFile(apps + "/editor.desktop",
                          "[Desktop Entry]\nType=Application\nName=Editor\nExec=true %f\nMimeType=text/plain;\n"));
    // Builds a user cache that names only the editor entry.
    ASSERT_EQ(QProcess::execute(QStandardPaths::findExecutable("update-desktop-database"), {"-q", apps}), 0);
    const QByteArray users = fileBytes(cache);
    DesktopDefaults::NotifyAssociationsChanged(); // nothing to change
    EXPECT_EQ(fileBytes(cache), users);

    EXPECT_TRUE(FileTypes::RegisterFileType(".jpg").done);
    EXPECT_TRUE(FileTypes::RegisterFileType(".gif").done);
    DesktopDefaults::NotifyAssociationsChanged();
    // With jpg and gif taken, the rebuilt cache names the Tarvo entry for exactly those two types.
    EXPECT_EQ(namedTypes(), (QStringList{"image/gif", "image/jpeg"}));
    EXPECT_TRUE(FileTypes::RestoreFileType("gif").done);
    DesktopDefaults::NotifyAssociationsChanged();
    EXPECT_EQ(namedTypes(), QStringList{"image/jpeg"});
    EXPECT_TRUE(FileTypes::RestoreFileType("jpg").done);
    DesktopDefaults::NotifyAssociationsChanged();
    // With nothing taken, the cache is back to the bytes it had before either register.
    EXPECT_EQ(fileBytes(cache), users);

    // A cache built over an entry that listed every type, with nothing else
    // in the folder, names no type once rebuilt and goes.
    ASSERT_TRUE(QFile::remove(apps + "/editor.desktop"));
    ASSERT_TRUE(writeFile(apps + "/vistrel-tarvo.desktop",
                          "[Desktop Entry]\nType=Application\nName=Tarvo\nExec=true %f\n"
                          "MimeType=image/tiff;image/png;image/jpeg;image/gif;image/bmp;\n"));
    ASSERT_EQ(QProcess::execute(QStandardPaths::findExecutable("update-desktop-database"), {"-q", apps}), 0);
    // The hand-written entry lists five types, and the built cache names all five.
    ASSERT_EQ(namedTypes().size(), 5);
    EXPECT_TRUE(FileTypes::RegisterFileType(".png").done);
    EXPECT_TRUE(FileTypes::RestoreFileType("png").done);
    DesktopDefaults::NotifyAssociationsChanged();
    EXPECT_FALSE(QFileInfo::exists(cache));
    EXPECT_FALSE(QFileInfo::exists(apps + "/vistrel-tarvo.desktop"));
}

} // namespace
