#include "tests/support/TestSupport.h"
#include "platform/registry/DesktopDefaults.h"
#include "platform/registry/FileTypes.h"
#include "platform/registry/Registry.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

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
    WriteRegistryString(HKEY_CLASSES_ROOT, ".jpg", "", "jpegfile");
    WriteRegistryString(HKEY_CLASSES_ROOT, ".gif", "", "giffile");
    WriteRegistryString(HKEY_CLASSES_ROOT, ".gif", "Content Type", "image/gif");
    FileTypes::RegisterFileType(".jpg");
    FileTypes::RegisterFileType(".png");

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

} // namespace
