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
#include "controls/chameleonButton.h"

namespace {

using testsupport::fileBytes;
using testsupport::writeFile;

using registry::GetRegistryString;
using registry::HKEY_CLASSES_ROOT;

QString setting(const QString &k)
{
    return config::ReadConfigValue(config::kSection, k);
}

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
    const struct { const char *value; bool ticked; } cases[] = {
        {"1", true}, {"0", false}, {"1.0", true}, {"yes", false}, {nullptr, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(missing)");
        if (c.value)
            EXPECT_TRUE(config::WriteConfigValue(QString::fromLatin1(c.value), "tif"));
        else
            EXPECT_TRUE(config::RemoveConfigValue("tif"));
        EXPECT_TRUE(config::WriteConfigValue("0", "tga"));
        frmWebRelease &d = dialog<frmWebRelease>();
        ASSERT_EQ(d.lstdata->count(), 10);
        EXPECT_EQ(d.lstdata->item(0)->text(), "TIF");
        EXPECT_EQ(d.lstdata->item(9)->text(), "TGA");
        EXPECT_EQ(ticks(d), c.ticked ? QStringList{"TIF"} : QStringList{});
        d.Unload();
    }
}

TEST_F(DialogTest, ApplyTakesTickedTypesGivesBackTheRestAndRecords)
{
    ASSERT_TRUE(registry::WriteRegistryString(HKEY_CLASSES_ROOT, ".png", "", "pngfile"));
    EXPECT_TRUE(FileTypes::RegisterFileType(".png").done); // taken at an earlier Apply
    EXPECT_TRUE(config::WriteConfigValue("1", "jpg"));
    frmWebRelease &d = dialog<frmWebRelease>();
    d.show();
    mouseUp(d.Ok, Qt::RightButton); // the right button does nothing
    EXPECT_TRUE(d.isLoaded());
    EXPECT_EQ(setting("gif"), "ERROR");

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
    mouseUp(again.SelectAll, Qt::RightButton);
    EXPECT_EQ(ticks(again).size(), 10);
    mouseUp(again.RemoveAll, Qt::LeftButton);
    again.AssMediaFile();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(setting(FileTypes::typeAt(i)), "0");
    EXPECT_EQ(GetRegistryString(HKEY_CLASSES_ROOT, ".jpg", ""), "");
    EXPECT_FALSE(DesktopDefaults::defaultApplication("image/jpeg").has_value());
}

TEST_F(DialogTest, CancelAndEscapeOnlyWriteAss)
{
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
        EXPECT_EQ(fileBytes(registry::storePath()), "(missing)");
    }
}

// Apply with a file the association cannot write: the desktop stays as it
// was, the ticks of the types not taken are not recorded, and the message
// names each of them and why.
TEST_F(DialogTest, ApplyThatCannotWriteLeavesTheDesktopAndSaysWhich)
{
    if (QStandardPaths::findExecutable("xdg-mime").isEmpty())
        GTEST_SKIP() << "xdg-mime is missing";
    const struct {
        const char *what;
        bool storeIsFolder, mimeAppsIsFolder;
    } cases[] = {
        {"registry store cannot be written", true, false},
        {"mimeapps.list cannot be written", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ProgramFolder fresh;
        responder->prompts.clear();
        const QString entries = DesktopDefaults::applicationsFolder();
        ASSERT_TRUE(writeFile(entries + "/oldviewer.desktop", "[Desktop Entry]\nType=Application\nName=Old\n"
                                                               "Exec=true %f\nMimeType=image/png;image/jpeg;\n"));
        if (c.mimeAppsIsFolder) {
            ASSERT_TRUE(QDir().mkpath(DesktopDefaults::mimeAppsPath()));
        } else {
            ASSERT_TRUE(writeFile(DesktopDefaults::mimeAppsPath(),
                                  "[Default Applications]\nimage/png=oldviewer.desktop\nimage/jpeg=oldviewer.desktop\n"));
        }
        if (c.storeIsFolder) {
            ASSERT_TRUE(QDir().mkpath(registry::storePath()));
        }
        const std::string pngBefore = fresh.desktopDefault("image/png").toStdString();
        const QByteArray mimeApps = fileBytes(DesktopDefaults::mimeAppsPath());

        frmWebRelease &d = dialog<frmWebRelease>();
        d.show();
        for (int i = 0; i < d.lstdata->count(); ++i) {
            const QString type = d.lstdata->item(i)->text();
            d.lstdata->item(i)->setCheckState(type == "PNG" || type == "JPG" ? Qt::Checked : Qt::Unchecked);
        }
        mouseUp(d.Ok, Qt::LeftButton);
        EXPECT_FALSE(d.isLoaded());

        const QString why = QStringLiteral("%1 could not be written")
                                .arg(c.storeIsFolder ? registry::storePath() : DesktopDefaults::mimeAppsPath());
        ASSERT_EQ(responder->prompts.size(), 1);
        EXPECT_EQ(responder->prompts[0].toStdString(),
                  QStringLiteral("These file types could not be taken; they open as before:\nPNG (%1)\nJPG (%1)")
                      .arg(why)
                      .toStdString());
        EXPECT_EQ(fresh.desktopDefault("image/png").toStdString(), pngBefore);
        EXPECT_EQ(fileBytes(DesktopDefaults::mimeAppsPath()), mimeApps);
        EXPECT_EQ(setting("png"), "ERROR");
        EXPECT_EQ(setting("jpg"), "ERROR");
        EXPECT_EQ(setting("gif"), "0");
        EXPECT_EQ(setting("ass"), "1");
        if (c.storeIsFolder) {
            EXPECT_FALSE(QFileInfo::exists(entries + "/" + DesktopDefaults::tarvoEntryName()));
        }
        ViewerDialog::UnloadAll();
        settle();
    }
}

// A type taken before, unticked while its record cannot be read: it is not
// given back, keeps its tick, and the message says why.
TEST_F(DialogTest, ApplyThatCannotReadTheRecordKeepsTheTypeAndSaysSo)
{
    ASSERT_TRUE(writeFile(DesktopDefaults::mimeAppsPath(), "[Default Applications]\nimage/png=oldviewer.desktop\n"));
    ASSERT_TRUE(FileTypes::RegisterFileType(".png").done);
    EXPECT_TRUE(config::WriteConfigValue("1", "png"));
    ASSERT_TRUE(QFile::remove(registry::storePath()));
    ASSERT_TRUE(QDir().mkpath(registry::storePath()));

    frmWebRelease &d = dialog<frmWebRelease>();
    d.show();
    mouseUp(d.RemoveAll, Qt::LeftButton);
    mouseUp(d.Ok, Qt::LeftButton);
    ASSERT_EQ(responder->prompts.size(), 1);
    EXPECT_EQ(responder->prompts[0].toStdString(),
              QStringLiteral("These file types could not be given back:\nPNG (%1 could not be read)")
                  .arg(registry::storePath())
                  .toStdString());
    EXPECT_EQ(DesktopDefaults::defaultApplication("image/png"), DesktopDefaults::tarvoEntryName());
    EXPECT_EQ(setting("png"), "1");
    EXPECT_EQ(setting("jpg"), "0");
}

} // namespace
