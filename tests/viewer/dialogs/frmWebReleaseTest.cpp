/*
 * Tests the file-type association dialog frmWebRelease: how its ten-row list is ticked from
 * configuration keys, what Apply, Cancel and Escape write to the configuration, the registry store
 * and the desktop's default applications, and how Apply reports a type it could not change and
 * leaves it as it was. The cases with unwritable files run the dialog in a child process of this
 * same test binary, through runWithReadOnly and the disabled AssociationDialogRun test. That child
 * prints each message box as a "box: " line, which the parent parses and compares with the box it
 * expects.
 */
#include "tests/viewer/dialogs/DialogFixture.h"
#include "viewer/dialogs/frmWebRelease.h"
#include "platform/registry/DesktopDefaults.h"
#include "platform/registry/FileTypes.h"
#include "platform/registry/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QStandardPaths>
#include <iostream>
#include "controls/chameleonButton.h"

namespace {

using testsupport::fileBytes;
using testsupport::writeFile;

using registry::GetRegistryString;
using registry::HKEY_CLASSES_ROOT;

// A key never written reads back as "ERROR" in these tests, which tells an untouched type from one
// set to "0".
QString setting(const QString &k)
{
    return config::ReadConfigValue(config::kSection, k);
}

// Keeps list order, so a comparison with a QStringList also checks the order of the ticked rows.
QStringList ticks(const frmWebRelease &d)
{
    QStringList t;
    for (int i = 0; i < d.lstdata->count(); ++i)
        if (d.lstdata->item(i)->checkState() == Qt::Checked)
            t << d.lstdata->item(i)->text();
    return t;
}


TEST_F(DialogTest, TypesAreTickedFromTheirKeys)
{
    // Only "1" and "1.0" tick a type; "0", "yes" and a missing key leave it unticked. A null value
    // stands for the missing key, which is removed rather than written.
    const struct { const char *value; bool ticked; } cases[] = {
        {"1", true}, {"0", false}, {"1.0", true}, {"yes", false}, {nullptr, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(missing)");
        if (c.value)
            EXPECT_TRUE(config::WriteConfigValue(QString::fromLatin1(c.value), "tif"));
        else
            EXPECT_TRUE(config::RemoveConfigValue("tif"));
        // TGA is held at "0" in every round, so only the TIF row changes; the first and last rows
        // fix the list's order.
        EXPECT_TRUE(config::WriteConfigValue("0", "tga"));
        frmWebRelease &d = dialog<frmWebRelease>();
        ASSERT_EQ(d.lstdata->count(), 10);
        EXPECT_EQ(d.lstdata->item(0)->text(), "TIF");
        EXPECT_EQ(d.lstdata->item(9)->text(), "TGA");
        EXPECT_EQ(ticks(d), c.ticked ? QStringList{"TIF"} : QStringList{});
        // Unloaded each round, so the next round's dialog is loaded again after its key is
        // changed.
        d.Unload();
    }
}

TEST_F(DialogTest, ApplyTakesTickedTypesGivesBackTheRestAndRecords)
{
    // PNG starts as already taken, with "pngfile" as its former class; the Apply below gives it
    // back to that class because it is not ticked.
    ASSERT_TRUE(registry::WriteRegistryString(HKEY_CLASSES_ROOT, ".png", "", "pngfile"));
    EXPECT_TRUE(FileTypes::RegisterFileType(".png").done); // taken at an earlier Apply
    EXPECT_TRUE(config::WriteConfigValue("1", "jpg"));
    frmWebRelease &d = dialog<frmWebRelease>();
    d.show();
    // A right-button release on Ok neither closes the dialog nor writes anything: GIF still has no
    // key.
    mouseUp(d.Ok, Qt::RightButton); // the right button does nothing
    EXPECT_TRUE(d.isLoaded());
    EXPECT_EQ(setting("gif"), "ERROR");

    // A left-button release applies: JPG is taken (its key "1", class Vell.JPG, desktop default
    // the quick viewer's entry), every other type is written "0", and "ass" is set to "1".
    mouseUp(d.Ok, Qt::LeftButton);
    EXPECT_FALSE(d.isLoaded());
    EXPECT_EQ(setting("jpg"), "1");
    for (int i = 0; i < 10; ++i) {
        if (FileTypes::typeAt(i) != "jpg") {
            EXPECT_EQ(setting(FileTypes::typeAt(i)), "0") << FileTypes::typeAt(i).toStdString();
        }
    }
    EXPECT_EQ(setting("ass"), "1");
    EXPECT_EQ(GetRegistryString(HKEY_CLASSES_ROOT, ".jpg", ""), "Vell.JPG");
    EXPECT_EQ(GetRegistryString(HKEY_CLASSES_ROOT, ".png", ""), "pngfile");
    EXPECT_EQ(DesktopDefaults::defaultApplication("image/jpeg"), DesktopDefaults::tarvoEntryName());

    // Select All, then Remove All and Apply gives every type back.
    frmWebRelease &again = dialog<frmWebRelease>();
    EXPECT_EQ(&again, &d); // the dialog keeps its object
    EXPECT_EQ(ticks(again), QStringList{"JPG"});
    // Unlike Ok, SelectAll acts on the right button too.
    mouseUp(again.SelectAll, Qt::RightButton);
    EXPECT_EQ(ticks(again).size(), 10);
    mouseUp(again.RemoveAll, Qt::LeftButton);
    // Apply with nothing ticked writes "0" for all ten types, empties the .jpg class and leaves
    // image/jpeg with no default application.
    again.AssMediaFile();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(setting(FileTypes::typeAt(i)), "0");
    EXPECT_EQ(GetRegistryString(HKEY_CLASSES_ROOT, ".jpg", ""), "");
    EXPECT_FALSE(DesktopDefaults::defaultApplication("image/jpeg").has_value());
}

TEST_F(DialogTest, CancelAndEscapeOnlyWriteAss)
{
    // Way 0 closes with Cancel, way 1 with Escape on the list, each after SelectAll, so a change
    // in the ticks would be written if either applied.
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way);
        EXPECT_TRUE(config::RemoveConfigValue("ass"));
        frmWebRelease &d = dialog<frmWebRelease>();
        d.show();
        mouseUp(d.SelectAll, Qt::LeftButton);
        if (way == 0)
            mouseUp(d.Cancel, Qt::LeftButton);
        else
            key(d.lstdata, Qt::Key_Escape);
        EXPECT_FALSE(d.isLoaded());
        EXPECT_EQ(setting("ass"), "1");
        EXPECT_EQ(setting("jpg"), "ERROR");
        // The registry store is never created, so fileBytes reports it as missing.
        EXPECT_EQ(fileBytes(registry::storePath()), "(missing)");
    }
}

// PNG taken before, JPG not; the user unticks PNG, ticks JPG and applies
// while a file or folder cannot be written: read-only to the dialog's own
// process (in a mount namespace of its own), or a folder in the way. A type
// reported as not done is left exactly as it was (its class, the quick
// viewer's entry and icon, mimeapps.list, what xdg-mime answers, its tick);
// the other is as chosen; the box names each type not done and why, and the
// dialog's ticks show what the desktop has.
TEST_F(DialogTest, ApplyLeavesATypeItCannotChangeWholeAsItWas)
{
    if (QStandardPaths::findExecutable("xdg-mime").isEmpty())
        GTEST_SKIP() << "xdg-mime is missing";
    const QString tarvo = DesktopDefaults::tarvoEntryName();
    // Per row: the path made read-only to the child, the file replaced by a folder, and each
    // type's expected reason, whose "%" names why() turns into real paths.
    const struct {
        const char *what;
        const char *readOnly; // "store", "mimeapps", "program", "applications" or ""
        const char *inTheWay; // "store", "mimeapps" or ""
        const char *pngWhy, *jpgWhy; // why it was not done; nullptr: done
    } cases[] = {
        {"all writable", "", "", nullptr, nullptr},
        {"mimeapps.list read-only", "mimeapps", "", "%mimeapps could not be written",
         "%mimeapps could not be written"},
        {"registry store read-only", "store", "", "%store could not be written", "%store could not be written"},
        {"program folder read-only", "program", "", "the program folder %program cannot be written",
         "the program folder %program cannot be written"},
        {"applications folder read-only", "applications", "",
         "the quick viewer's desktop entry in %applications could not be changed",
         "the quick viewer's desktop entry in %applications could not be changed"},
        {"registry store in the way", "", "store", "%store could not be read", "%store could not be written"},
        {"mimeapps.list in the way", "", "mimeapps", nullptr, "%mimeapps could not be written"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ProgramFolder fresh;
        const QString apps = DesktopDefaults::applicationsFolder();
        const QString entry = apps + "/" + tarvo;
        // Starting state: an older viewer is the default for both PNG and JPEG, PNG is taken with
        // "pngfile" kept as its former class, JPG is not taken.
        ASSERT_TRUE(writeFile(apps + "/oldviewer.desktop", "[Desktop Entry]\nType=Application\nName=Old\n"
                                                           "Exec=true %f\nMimeType=image/png;image/jpeg;\n"));
        ASSERT_TRUE(writeFile(DesktopDefaults::mimeAppsPath(),
                              "[Default Applications]\nimage/png=oldviewer.desktop\nimage/jpeg=oldviewer.desktop\n"));
        ASSERT_TRUE(registry::WriteRegistryString(HKEY_CLASSES_ROOT, ".png", "", "pngfile"));
        ASSERT_TRUE(FileTypes::RegisterFileType(".png", "1").done);
        for (int i = 0; i < 10; ++i) {
            // GIF gets no key, so the check further down can tell whether the child wrote keys at
            // all: "ERROR" with the program folder read-only, "0" otherwise.
            if (FileTypes::typeAt(i) != "png" && FileTypes::typeAt(i) != "gif") { // GIF: no key yet
                ASSERT_TRUE(config::WriteConfigValue("0", FileTypes::typeAt(i)));
            }
        }
        const QString iconPath = DesktopDefaults::tarvoIconPath();
        ASSERT_TRUE(QFileInfo::exists(iconPath)) << iconPath.toStdString();
        const QString inTheWay = QString::fromLatin1(c.inTheWay);
        // A folder at the file's path makes it fail as a file to read or write, whatever its
        // permissions.
        if (!inTheWay.isEmpty()) {
            const QString file = inTheWay == "store" ? registry::storePath() : DesktopDefaults::mimeAppsPath();
            ASSERT_TRUE(QFile::remove(file));
            ASSERT_TRUE(QDir().mkpath(file));
        }
        const QString pngBefore = fresh.desktopDefault("image/png"), jpegBefore = fresh.desktopDefault("image/jpeg");
        // Snapshot of the store, the quick viewer's entry, its icon and mimeapps.list, for the
        // byte comparison when neither type is done.
        const QByteArray before[] = {fileBytes(registry::storePath()), fileBytes(entry), fileBytes(iconPath),
                                     fileBytes(DesktopDefaults::mimeAppsPath())};

        const QString readOnly = QString::fromLatin1(c.readOnly);
        const QString path = readOnly == "store"          ? QFileInfo(registry::storePath()).absolutePath()
                             : readOnly == "mimeapps"     ? DesktopDefaults::mimeAppsPath()
                             : readOnly == "program"      ? fresh.path()
                             : readOnly == "applications" ? apps
                                                          : QString();
        QByteArray out;
        QProcessEnvironment env = fresh.environment();
        env.insert("VISTREL_TEST_ASSOCIATION_RUN", "1");
        // Runs this binary again with only the child test selected and the variable that lets it
        // act; status 77 means no mount namespace could be made, so the row is skipped, not
        // failed.
        const int status = testsupport::runWithReadOnly(
            env, path.isEmpty() ? QStringList() : QStringList{path},
            QCoreApplication::applicationFilePath(),
            {"--gtest_also_run_disabled_tests", "--gtest_filter=AssociationDialogRun.DISABLED_UntickPngTickJpgAndApply"},
            &out);
        if (status == 77)
            GTEST_SKIP() << "no mount namespace here";
        ASSERT_EQ(status, 0) << out.toStdString();
        // The child skips without the variable and still exits 0; requiring one passed test proves
        // it really ran.
        ASSERT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();

        // The box.
        const auto why = [&](const char *text) {
            return QString::fromLatin1(text)
                .replace("%store", registry::storePath())
                .replace("%mimeapps", DesktopDefaults::mimeAppsPath())
                .replace("%program", fresh.path())
                .replace("%applications", apps);
        };
        QStringList box;
        // The JPG paragraph comes before the PNG one, and the closing sentence is added only when
        // some type failed. In "registry store in the way" PNG fails because the store cannot be
        // read, JPG because it cannot be written.
        if (c.jpgWhy)
            box << "These file types could not be taken; they open as before:\nJPG (" + why(c.jpgWhy) + ")";
        if (c.pngWhy)
            box << "These file types could not be given back; they open as before:\nPNG (" + why(c.pngWhy) + ")";
        if (!box.isEmpty())
            box << "The other file types are as chosen.";
        QStringList shown;
        // Each box arrives as one line with newlines escaped; joining with "--" makes a second,
        // unexpected box show up as a mismatch.
        for (const QByteArray &line : out.split('\n'))
            if (line.startsWith("box: "))
                shown << QString::fromUtf8(line.mid(5)).replace("\\n", "\n");
        EXPECT_EQ(shown.join("\n--\n").toStdString(), box.isEmpty() ? "" : box.join("\n\n").toStdString());

        // Each type: as it was, or as chosen.
        const struct {
            const char *type, *mime;
            bool done, taken;
            QString desktopBefore, classBefore, tickBefore;
        } types[] = {
            {"png", "image/png", !c.pngWhy, false, pngBefore, "Vell.PNG", "1"},
            {"jpg", "image/jpeg", !c.jpgWhy, true, jpegBefore, "", "0"},
        };
        QStringList opensInTarvo;
        for (const auto &t : types) {
            SCOPED_TRACE(t.type);
            const QString desktop = fresh.desktopDefault(t.mime);
            if (desktop == tarvo)
                opensInTarvo << QString::fromLatin1(t.type).toUpper();
            // Given back, it opens in the former program (as before while
            // mimeapps.list cannot be read).
            const QString givenBack = inTheWay == "mimeapps" ? t.desktopBefore : "oldviewer.desktop";
            EXPECT_EQ(desktop.toStdString(),
                      (t.done ? (t.taken ? tarvo : givenBack) : t.desktopBefore).toStdString());
            // With the store a folder no class can be read, so the class check is left out.
            if (inTheWay != "store") {
                EXPECT_EQ(GetRegistryString(HKEY_CLASSES_ROOT, QString(".") + t.type, "").toStdString(),
                          t.done ? (t.taken ? "Vell.JPG" : "pngfile") : t.classBefore.toStdString());
            }
            EXPECT_EQ(setting(t.type).toStdString(),
                      (t.done ? QString(t.taken ? "1" : "0") : t.tickBefore).toStdString());
            // The quick viewer's entry lists a MIME type exactly when it holds it: after success
            // only when taken, after failure as before, PNG listed and JPEG not.
            EXPECT_EQ(DesktopDefaults::tarvoEntryTypes().contains(t.mime), t.done ? t.taken : !t.taken);
        }
        // Only when both failed, since one success rightly changes files the two types share.
        if (c.pngWhy && c.jpgWhy) {
            // Neither done: every file as it was, byte for byte.
            const QByteArray after[] = {fileBytes(registry::storePath()), fileBytes(entry), fileBytes(iconPath),
                                        fileBytes(DesktopDefaults::mimeAppsPath())};
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(after[i].toStdString(), before[i].toStdString()) << i;
        }
        EXPECT_EQ(setting("gif").toStdString(), readOnly == "program" ? "ERROR" : "0");
        // The ticks the dialog shows are what the desktop has.
        EXPECT_EQ(ticks(dialog<frmWebRelease>()), opensInTarvo);
        ViewerDialog::UnloadAll();
        settle();
        // The entry, when the child left one, must still pass the desktop's own validator.
        if (QFileInfo::exists(entry) && !QStandardPaths::findExecutable("desktop-file-validate").isEmpty()) {
            QProcess validate;
            validate.setProcessChannelMode(QProcess::MergedChannels);
            validate.start("desktop-file-validate", {entry});
            ASSERT_TRUE(validate.waitForFinished(20000));
            EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();
        }
    }
}

// A type taken before, unticked while its record cannot be read: it is not
// given back, keeps its tick, and the message says why.
TEST_F(DialogTest, ApplyThatCannotReadTheRecordKeepsTheTypeAndSaysSo)
{
    // PNG is taken and ticked, then the store is replaced by a folder, so its former class cannot
    // be read when giving it back.
    ASSERT_TRUE(writeFile(DesktopDefaults::mimeAppsPath(), "[Default Applications]\nimage/png=oldviewer.desktop\n"));
    ASSERT_TRUE(FileTypes::RegisterFileType(".png").done);
    EXPECT_TRUE(config::WriteConfigValue("1", "png"));
    ASSERT_TRUE(QFile::remove(registry::storePath()));
    ASSERT_TRUE(QDir().mkpath(registry::storePath()));

    frmWebRelease &d = dialog<frmWebRelease>();
    d.show();
    // RemoveAll then Ok tries to give PNG back; the single prompt names the store as unreadable,
    // and PNG stays the quick viewer's type and stays ticked.
    mouseUp(d.RemoveAll, Qt::LeftButton);
    mouseUp(d.Ok, Qt::LeftButton);
    ASSERT_EQ(responder->prompts.size(), 1);
    EXPECT_EQ(responder->prompts[0].toStdString(),
              QStringLiteral("These file types could not be given back; they open as before:\nPNG (%1 could not be "
                             "read)\n\nThe other file types are as chosen.")
                  .arg(registry::storePath())
                  .toStdString());
    EXPECT_EQ(DesktopDefaults::defaultApplication("image/png"), DesktopDefaults::tarvoEntryName());
    EXPECT_EQ(setting("png"), "1");
    // JPG, unticked at opening, is written "0" as usual.
    EXPECT_EQ(setting("jpg"), "0");
}

// The dialog in a process of its own, for the table above: PNG unticked,
// JPG ticked, Apply. Each box is printed as one line. Started otherwise, it
// would change the user's own associations, so it does nothing.
TEST(AssociationDialogRun, DISABLED_UntickPngTickJpgAndApply)
{
    // Without the variable set by the parent test the run would change this user's own
    // associations, so it skips.
    if (qEnvironmentVariable("VISTREL_TEST_ASSOCIATION_RUN") != "1")
        GTEST_SKIP() << "run by DialogTest.ApplyLeavesATypeItCannotChangeWholeAsItWas only";
    testsupport::ScopedResponder responder;
    FakeHost host;
    setDialogHost(&host);
    frmWebRelease &d = dialog<frmWebRelease>();
    d.show();
    // Only the PNG and JPG rows change; the others keep the ticks loaded from their keys.
    for (int i = 0; i < d.lstdata->count(); ++i) {
        const QString type = d.lstdata->item(i)->text();
        if (type == "PNG" || type == "JPG")
            d.lstdata->item(i)->setCheckState(type == "JPG" ? Qt::Checked : Qt::Unchecked);
    }
    d.AssMediaFile();
    EXPECT_FALSE(d.isLoaded());
    // Newlines are escaped so each box prints as one "box: " line for the parent to split on.
    for (QString prompt : responder->prompts)
        std::cout << "box: " << prompt.replace("\n", "\\n").toStdString() << std::endl;
    ViewerDialog::UnloadAll();
    setDialogHost(nullptr);
}

} // namespace
