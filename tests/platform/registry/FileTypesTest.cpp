#include "tests/support/TestSupport.h"
#include "platform/paths/ProgramFolder.h"
#include "platform/registry/DesktopDefaults.h"
#include "platform/registry/FileTypes.h"
#include "platform/registry/Registry.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace registry;

namespace {

using testsupport::fileBytes;
using testsupport::writeFile;



QString str(const QString &key, const QString &name = QString())
{
    return GetRegistryString(HKEY_CLASSES_ROOT, key, name);
}

const QByteArray kMimeApps = "[Added Associations]\nimage/jpeg=gimp.desktop;\n\n"
                             "[Default Applications]\nimage/jpeg=other.desktop\ntext/plain=editor.desktop\n";

class FileTypesTest : public ::testing::Test {
protected:
    testsupport::ProgramFolder folder;
};

TEST_F(FileTypesTest, RegisterWritesTheLayoutAndRestoreGivesTheClassBack)
{
    WriteRegistryString(HKEY_CLASSES_ROOT, ".jpg", "", "jpegfile");
    FileTypes::RegisterFileType(".jpg");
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
    FileTypes::RegisterFileType(".jpg");
    EXPECT_EQ(str(".jpg\\rxundo"), "jpegfile");

    FileTypes::RestoreFileType("jpg");
    EXPECT_EQ(str(".jpg"), "jpegfile");
    EXPECT_EQ(str(".jpg", "Content Type"), "image/file");
    EXPECT_EQ(str(".jpg", "PerceivedType"), "image");
    EXPECT_EQ(str(".jpg\\rxundo"), "jpegfile");
    EXPECT_EQ(str("Vell.JPG\\Shell\\Open\\Command"), '"' + paths::programPath("Tarvo") + "\" \"%1\"");
}

TEST_F(FileTypesTest, IconsOnlyForTheTableAndTiff)
{
    FileTypes::RegisterFileType(".tiff");
    FileTypes::RegisterFileType(".xyz");
    EXPECT_EQ(str("Vell.TIFF\\DefaultIcon"), paths::assetPath("Images/Tif.ico"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "Vell.XYZ\\DefaultIcon"));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, "Vell.XYZ\\Shell\\Open\\Command"));
}

// A type the viewer never took over keeps its class, its values and its
// desktop default.
TEST_F(FileTypesTest, RestoringATypeNeverTakenChangesNothing)
{
    WriteRegistryString(HKEY_CLASSES_ROOT, ".png", "", "pngfile");
    WriteRegistryString(HKEY_CLASSES_ROOT, ".png", "Content Type", "image/png");
    ASSERT_TRUE(writeFile(DesktopDefaults::mimeAppsPath(), "[Default Applications]\nimage/png=viewer.desktop\n"));
    const QByteArray store = fileBytes(storePath()), apps = fileBytes(DesktopDefaults::mimeAppsPath());
    for (int i = 0; i < 10; ++i)
        FileTypes::RestoreFileType(FileTypes::typeAt(i));
    EXPECT_EQ(fileBytes(storePath()), store);
    EXPECT_EQ(fileBytes(DesktopDefaults::mimeAppsPath()), apps);
}

TEST_F(FileTypesTest, DesktopDefaultGoesToTarvoAndComesBackByteForByte)
{
    const struct { const char *what; std::optional<QByteArray> before; } cases[] = {
        {"with a former default", kMimeApps},
        {"without a mimeapps.list", std::nullopt},
        {"with no default section", QByteArray("[Added Associations]\nimage/png=a.desktop;\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ProgramFolder fresh;
        const QString apps = DesktopDefaults::mimeAppsPath();
        if (c.before)
            ASSERT_TRUE(writeFile(apps, *c.before));
        FileTypes::RegisterFileType(".jpg");
        EXPECT_EQ(DesktopDefaults::defaultApplication("image/jpeg"), DesktopDefaults::tarvoEntryName());
        // Once given back, a second round leaves the same files.
        FileTypes::RestoreFileType("jpg");
        EXPECT_EQ(fileBytes(apps), c.before.value_or("(missing)"));
        const QByteArray store = fileBytes(storePath());
        FileTypes::RegisterFileType(".jpg");
        FileTypes::RegisterFileType(".jpg");
        FileTypes::RestoreFileType("jpg");
        EXPECT_EQ(fileBytes(apps), c.before.value_or("(missing)"));
        EXPECT_EQ(fileBytes(storePath()), store);
    }
}

TEST_F(FileTypesTest, DefaultChosenElsewhereAfterwardsIsLeftAlone)
{
    ASSERT_TRUE(writeFile(DesktopDefaults::mimeAppsPath(), kMimeApps));
    FileTypes::RegisterFileType(".jpg");
    DesktopDefaults::setDefaultApplication("image/jpeg", QString("later.desktop"));
    FileTypes::RestoreFileType("jpg");
    EXPECT_EQ(DesktopDefaults::defaultApplication("image/jpeg"), QString("later.desktop"));
}

TEST_F(FileTypesTest, DesktopEntryStartsTarvoWithOneFile)
{
    FileTypes::RegisterFileType(".png");
    const QString entry = fileBytes(DesktopDefaults::applicationsFolder() + "/vistrel-tarvo.desktop");
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(entry.contains("\nExec=" + DesktopDefaults::execLine(paths::programPath("Tarvo")) + "\n"));
    EXPECT_TRUE(entry.contains("image/png;"));
    EXPECT_TRUE(entry.contains("image/jpeg;"));
    const QString icon = entry.section("\nIcon=", 1).section('\n', 0, 0);
    EXPECT_FALSE(QImage(icon).isNull()) << icon.toStdString();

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

} // namespace
