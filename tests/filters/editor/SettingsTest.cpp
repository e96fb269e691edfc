/*
 * Runs the ini-file settings layer against a fresh program folder per test, which holds Tesk.ini.
 * Values are written through the loaders' own save functions or as raw file text, and read back
 * through the loaders or the raw profile reader. These tests cover the first-run defaults, the
 * round trip of saved values, and the fallback to defaults for values that do not convert or are
 * out of range. They also cover when the texture folder is dropped for the program folder and
 * which main-window keys a maximized window leaves untouched.
 */
#include "filters/editor/mINI.h"
#include "filters/editor/mSettings.h"

#include "tests/support/TestSupport.h"
#include "platform/profile/ProfileFile.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// This is the full path of Tesk.ini inside the test's program folder.
QString tesk(const testsupport::ProgramFolder &f)
{
    return f.file(QStringLiteral("Tesk.ini"));
}

// This reads the raw stored text, bypassing mSettings, and "<missing>" stands for an absent key.
QString stored(const testsupport::ProgramFolder &f, const QString &section, const QString &key)
{
    return profile::GetPrivateProfileString(section, key, QStringLiteral("<missing>"), 260, tesk(f));
}

TEST(Tesk, AppFolderEndsWithOneSeparator)
{
    testsupport::ProgramFolder f;
    EXPECT_EQ(mINI::AppFolder(), f.path() + u'/');
}

// With no file the default comes back. Section and key match regardless of case, and surrounding
// spaces are trimmed. A 300-character value comes back cut to 259 characters.
TEST(Tesk, ReadTrimsAndFallsBackToDefault)
{
    testsupport::ProgramFolder f;
    EXPECT_EQ(mINI::ReadIniValue("Tesk.ini", "Options", "X", "dflt"), "dflt"); // no file
    f.write("Tesk.ini", "[Options]\nX=  padded value  \nLong=" + QByteArray(300, 'a') + "\n");
    EXPECT_EQ(mINI::ReadIniValue("Tesk.ini", "options", "x", "dflt"), "padded value");
    EXPECT_EQ(mINI::ReadIniValue("Tesk.ini", "Options", "Long", "").size(), 259);
    EXPECT_EQ(mINI::ReadIniValue("Tesk.ini", "Options", "Y", "dflt"), "dflt");
}

TEST(Tesk, FirstRunGivesTheDefaults)
{
    testsupport::ProgramFolder f;
    // The two arguments come back as top and left when nothing is stored.
    const auto filter = mSettings::LoadFilterSettings(120, 240);
    EXPECT_EQ(filter.top, 120);
    EXPECT_EQ(filter.left, 240);
    EXPECT_EQ(filter.fit, 1);
    EXPECT_EQ(filter.pickColor, 1);
    EXPECT_EQ(filter.resetValues, 0);
    EXPECT_EQ(filter.noClose, 0);

    // With nothing stored, the texture folder is the program folder and no file is selected (-1).
    const auto tex = mSettings::LoadTexturizeSettings(1, 2);
    EXPECT_EQ(tex.weight, 25);
    EXPECT_EQ(tex.invert, 0);
    EXPECT_EQ(tex.fitMode, 0);
    EXPECT_EQ(tex.noClose, 0);
    EXPECT_EQ(tex.folder, f.path() + u'/');
    EXPECT_EQ(tex.fileIndex, -1);

    const auto rs = mSettings::LoadResizeSettings();
    EXPECT_EQ(rs.aspectRatio, 1);
    EXPECT_EQ(rs.resample, 1);

    // Fields are width, height, top, left, so width is 10 and left is 40. With nothing stored the
    // passed values are kept.
    const auto pan = mSettings::LoadPanViewSettings({10, 20, 30, 40});
    EXPECT_EQ(pan.width, 10);
    EXPECT_EQ(pan.left, 40);
}

TEST(Tesk, SavedValuesLoadBack)
{
    testsupport::ProgramFolder f;
    const QString texFolder = f.root() + "/textures";
    // The folder must exist on disk, or loading replaces it with the program folder.
    QDir().mkpath(texFolder);
    mSettings::SavePanViewSettings({3000, 2000.5f, 150, 75});
    mSettings::SaveTexturizeSettings({600, 900, 40, 1, 1, 0, texFolder, 3});
    mSettings::SaveResizeSettings({0, 1});

    const auto pan = mSettings::LoadPanViewSettings({});
    EXPECT_EQ(pan.width, 3000);
    // Height is stored as a float, so 2000.5 survives the round trip exactly.
    EXPECT_EQ(pan.height, 2000.5f);
    EXPECT_EQ(pan.top, 150);
    EXPECT_EQ(pan.left, 75);
    const auto tex = mSettings::LoadTexturizeSettings(0, 0);
    EXPECT_EQ(tex.top, 600);
    EXPECT_EQ(tex.left, 900);
    EXPECT_EQ(tex.weight, 40);
    EXPECT_EQ(tex.invert, 1);
    EXPECT_EQ(tex.fitMode, 1);
    EXPECT_EQ(tex.folder, texFolder);
    EXPECT_EQ(tex.fileIndex, 3);
    EXPECT_EQ(mSettings::LoadResizeSettings().aspectRatio, 0);
}

// A value that does not convert or that its control refuses gives the key's
// default instead of stopping the window's load.
TEST(Tesk, UnreadableValuesTakeTheirDefaults)
{
    testsupport::ProgramFolder f;
    // "abc" and "1e99" do not convert, so the window position falls back to the arguments, while
    // "12.5" converts to a float. Out-of-range values take their key's default: 7 for a tick, 101
    // for the weight, -1 for invert. So do a non-number and an empty value, while 0 for resample
    // and 2 for a tick are kept.
    f.write("Tesk.ini", "[Forms]\nFilterTop=abc\nFilterLeft=1e99\nTexturizeTop=12.5\n"
                        "[Options]\nFilterBeforeFit=7\nFilterBeforePickColor=x\nFilterResetValues=2\n"
                        "FilterNoClose=1\nTexturizeWeight=101\nTexturizeInvert=-1\nResizeAspectRatio=\n"
                        "ResizeResample=0\n");
    const auto filter = mSettings::LoadFilterSettings(5, 6);
    EXPECT_EQ(filter.top, 5);
    EXPECT_EQ(filter.left, 6);
    EXPECT_EQ(filter.fit, 1);
    EXPECT_EQ(filter.pickColor, 1);
    EXPECT_EQ(filter.resetValues, 2); // a greyed tick is a valid tick
    EXPECT_EQ(filter.noClose, 1);
    const auto tex = mSettings::LoadTexturizeSettings(0, 0);
    EXPECT_EQ(tex.top, 12.5f);
    EXPECT_EQ(tex.weight, 25);
    EXPECT_EQ(tex.invert, 0);
    const auto rs = mSettings::LoadResizeSettings();
    EXPECT_EQ(rs.aspectRatio, 1);
    EXPECT_EQ(rs.resample, 0);
}

// Each body drops the stored folder for the program folder and resets the file index to -1. A
// folder that no longer exists is dropped, and so is an existing one whose file entry is "<None>"
// or absent.
TEST(Tesk, TextureFolderFallsBackToTheProgramFolder)
{
    testsupport::ProgramFolder f;
    struct Case {
        QByteArray folders;
    };
    const QByteArray existing = (f.root() + "/tex").toUtf8();
    QDir().mkpath(f.root() + "/tex");
    for (const QByteArray &body : {QByteArray("TexturizeFolder=" + f.root().toUtf8() + "/gone\nTexturizeFile=2\n"),
                                   QByteArray("TexturizeFolder=" + existing + "\nTexturizeFile=<None>\n"),
                                   QByteArray("TexturizeFolder=" + existing + "\n")}) {
        f.write("Tesk.ini", "[Folders]\n" + body);
        const auto tex = mSettings::LoadTexturizeSettings(0, 0);
        EXPECT_EQ(tex.folder, f.path() + u'/') << body.constData();
        EXPECT_EQ(tex.fileIndex, -1) << body.constData();
    }
}

// A window state of 0 writes all four sizes and the state. The last path goes under Folders,
// booleans as "True" or "False", and the quality as its number.
TEST(Tesk, MainSettingsOfANormalWindow)
{
    testsupport::ProgramFolder f;
    mSettings::MainSettings s;
    s.width = 9000;
    s.height = 6000;
    s.top = 300;
    s.left = 450;
    s.lastPath = "/pics/temp.bmp";
    s.dialogPreview = true;
    s.dialogJPEGquality = 85;
    mSettings::SaveMainSettings(s);
    EXPECT_EQ(stored(f, "Forms", "MainWidth"), "9000");
    EXPECT_EQ(stored(f, "Forms", "MainHeight"), "6000");
    EXPECT_EQ(stored(f, "Forms", "MainTop"), "300");
    EXPECT_EQ(stored(f, "Forms", "MainLeft"), "450");
    EXPECT_EQ(stored(f, "Forms", "MainWindowState"), "0");
    EXPECT_EQ(stored(f, "Folders", "MainLastPath"), "/pics/temp.bmp");
    EXPECT_EQ(stored(f, "Options", "MainDialogPreview"), "True");
    EXPECT_EQ(stored(f, "Options", "MainDialogFitMode"), "False");
    EXPECT_EQ(stored(f, "Options", "MainDialogJPEGquality"), "85");
}

// A window state of 2 keeps the width already in the file and writes no top, yet still records the
// state.
TEST(Tesk, MaximizedWindowKeepsTheStoredSizes)
{
    testsupport::ProgramFolder f;
    f.write("Tesk.ini", "[Forms]\nMainWidth=1234\n");
    mSettings::MainSettings s;
    s.width = 9999;
    s.windowState = 2;
    mSettings::SaveMainSettings(s);
    EXPECT_EQ(stored(f, "Forms", "MainWidth"), "1234");
    EXPECT_EQ(stored(f, "Forms", "MainTop"), "<missing>");
    EXPECT_EQ(stored(f, "Forms", "MainWindowState"), "2");
}

} // namespace
