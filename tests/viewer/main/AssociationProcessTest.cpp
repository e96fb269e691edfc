#include "tests/support/TestSupport.h"
#include "platform/dde/Dde.h"
#include "platform/paths/ProgramFolder.h"
#include "platform/profile/ConfigFile.h"
#include "platform/registry/DesktopDefaults.h"
#include "platform/registry/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>

using testsupport::ProgramFolder;
using testsupport::RunningProgram;

namespace {

using testsupport::fileBytes;
using testsupport::writeFile;



// Starts the viewer, waits until it runs, and ends it normally.
void runViewerOnce(const ProgramFolder &folder)
{
    RunningProgram viewer(folder, QStringLiteral("Vistrel"));
    ASSERT_TRUE(testsupport::waitFor(
        [] { return dde::isRunning(QStringLiteral("Zq1"), QStringLiteral("FormDDE"), 200); }, 20000));
    EXPECT_EQ(viewer.terminate(), 0);
}

QString key(const QString &k)
{
    return config::ReadConfigValue(config::kSection, k);
}

// No type key yet: the association step ticks nothing and gives back only
// what the viewer took, so the user's associations stay as they were.
TEST(AssociationProcess, FirstStartLeavesTheUsersAssociationsAlone)
{
    ProgramFolder folder;
    const QByteArray apps = "[Default Applications]\nimage/jpeg=other.desktop\n";
    ASSERT_TRUE(writeFile(DesktopDefaults::mimeAppsPath(), apps));
    ASSERT_TRUE(registry::WriteRegistryString(registry::HKEY_CLASSES_ROOT, ".jpg", "", "jpegfile"));
    const QByteArray store = fileBytes(registry::storePath());

    runViewerOnce(folder);
    EXPECT_EQ(key("ass"), "1");
    EXPECT_EQ(key("jpg"), "0");
    EXPECT_EQ(fileBytes(DesktopDefaults::mimeAppsPath()), apps);
    EXPECT_EQ(fileBytes(registry::storePath()), store);

    // "ass" is "1" now: the next start does not run the step again.
    EXPECT_TRUE(config::WriteConfigValue("1", "jpg"));
    runViewerOnce(folder);
    EXPECT_EQ(key("jpg"), "1");
    EXPECT_EQ(fileBytes(DesktopDefaults::mimeAppsPath()), apps);
}

TEST(AssociationProcess, TickedTypeOpensInTheQuickViewer)
{
    ProgramFolder folder;
    EXPECT_TRUE(config::WriteConfigValue("1", "png"));
    runViewerOnce(folder);
    EXPECT_EQ(DesktopDefaults::defaultApplication("image/png"), DesktopDefaults::tarvoEntryName());
    EXPECT_EQ(registry::GetRegistryString(registry::HKEY_CLASSES_ROOT, ".png", ""), "Vell.PNG");
    const QString entry = DesktopDefaults::applicationsFolder() + "/" + DesktopDefaults::tarvoEntryName();
    EXPECT_TRUE(fileBytes(entry).contains("Exec=" + DesktopDefaults::execLine(testsupport::programPath("Tarvo")).toUtf8()));

    // The desktop's own tool names the entry, once the quick viewer is built.
    const QString xdgMime = QStandardPaths::findExecutable("xdg-mime");
    if (xdgMime.isEmpty() || !QFileInfo(testsupport::programPath("Tarvo")).isExecutable())
        GTEST_SKIP() << "xdg-mime or the quick viewer is missing";
    EXPECT_EQ(folder.desktopDefault("image/png"), DesktopDefaults::tarvoEntryName());
}

} // namespace
