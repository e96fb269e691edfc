/*
 * Checks that each file the programs replace whole keeps the mode the user gave it. Each case
 * builds its file inside a fresh program folder, sets the mode, then runs the step that rewrites
 * the file. It checks that the mode is unchanged, and that the contents changed only where the
 * process may write the file. Every file path is a function, so it is worked out after the folder
 * of its case exists.
 */
#include "tests/support/TestSupport.h"
#include "platform/profile/ConfigFile.h"
#include "platform/registry/DesktopDefaults.h"
#include "platform/registry/FileTypes.h"
#include "platform/registry/Registry.h"

#include <QDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace registry;

namespace {

// The mode bits of a file, or -1 when it is missing.
int modeOf(const QString &path)
{
    // Masking with 07777 keeps the permission bits plus the set-id and sticky bits and drops the
    // file-type bits. So 02664 reads back as 02664, not as a regular-file mode.
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

// Each settings file the programs replace whole, made by the user read-only
// for all (444) or shared with the group (664 with the set-group-id bit):
// it keeps its mode. Where the user may not write it, it is left as it was.
TEST(ReplacedFile, KeepsItsMode)
{
    // Called only once the case's folder exists, so the path comes from that folder's environment.
    const auto entry = [] { return DesktopDefaults::applicationsFolder() + u'/' + DesktopDefaults::tarvoEntryName(); };
    const struct {
        const char *what;
        std::function<QString()> file;                  // the file replaced
        // before makes the file to be replaced, and replace rewrites it; replace ignores its
        // result, since with mode 0444 the write may be refused.
        std::function<void(testsupport::ProgramFolder &)> before, replace;
    } cases[] = {
        {"config.ini by a setting", [] { return config::configFilePath(); },
         [](auto &) { ASSERT_TRUE(config::WriteConfigValue("1", "Tiff")); },
         [](auto &) { (void)config::WriteConfigValue("0", "Tiff"); }},
        {"the registry store", [] { return storePath(); },
         [](auto &) { ASSERT_TRUE(WriteRegistryString(HKEY_CURRENT_USER, "Software\\Test", "a", "1")); },
         [](auto &) { (void)WriteRegistryString(HKEY_CURRENT_USER, "Software\\Test", "a", "2"); }},
        {"mimeapps.list by the association", [] { return DesktopDefaults::mimeAppsPath(); },
         [](auto &) {
             ASSERT_TRUE(testsupport::writeFile(DesktopDefaults::mimeAppsPath(),
                                                "[Default Applications]\nimage/png=other.desktop\n"));
         },
         [](auto &) { (void)FileTypes::RegisterFileType(".png"); }},
        {"mimeapps.list by Dexlin", [] { return DesktopDefaults::mimeAppsPath(); },
         [](auto &) {
             ASSERT_TRUE(testsupport::writeFile(DesktopDefaults::mimeAppsPath(),
                                                "[Added Associations]\nimage/png=other.desktop\n"));
             // PNG must be taken first so that Dexlin has something to give back, which makes it
             // rewrite mimeapps.list.
             ASSERT_TRUE(FileTypes::RegisterFileType(".png").done);
         },
         [](auto &folder) { testsupport::runProgram(folder, "Dexlin"); }},
        {"the quick viewer's desktop entry", entry,
         [](auto &) { ASSERT_TRUE(FileTypes::RegisterFileType(".png").done); },
         [](auto &) { (void)FileTypes::RegisterFileType(".jpg"); }},
    };
    for (const int mode : {0444, 02664}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", mode " << std::oct << mode);
            testsupport::ProgramFolder folder;
            c.before(folder);
            // An ASSERT inside a lambda returns only from the lambda, so a fatal failure in the
            // setup is caught here instead.
            if (testing::Test::HasFatalFailure())
                return;
            const QString file = c.file();
            const QByteArray before = testsupport::fileBytes(file);
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), mode_t(mode)), 0) << file.toStdString();
            c.replace(folder);
            EXPECT_EQ(modeOf(file), mode);
            // Root writes regardless of mode bits. Otherwise only a mode with the owner's write
            // bit can be replaced: 02664 has it, 0444 does not.
            if (::geteuid() == 0 || (mode & 0200))
                EXPECT_NE(testsupport::fileBytes(file), before) << "the file was not replaced";
            else
                EXPECT_EQ(testsupport::fileBytes(file), before);
        }
    }
}
