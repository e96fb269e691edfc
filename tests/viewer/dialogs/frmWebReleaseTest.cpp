#include "tests/viewer/dialogs/DialogFixture.h"
#include "viewer/dialogs/frmWebRelease.h"
#include "platform/registry/DesktopDefaults.h"
#include "platform/registry/FileTypes.h"
#include "platform/registry/Registry.h"

#include <QFile>
#include <QListWidget>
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
    registry::WriteRegistryString(HKEY_CLASSES_ROOT, ".png", "", "pngfile");
    FileTypes::RegisterFileType(".png"); // taken at an earlier Apply
    EXPECT_TRUE(config::WriteConfigValue("1", "jpg"));
    frmWebRelease &d = dialog<frmWebRelease>();
    d.show();
    mouseUp(d.Ok, Qt::RightButton); // the right button does nothing
    EXPECT_TRUE(d.isLoaded());
    EXPECT_EQ(setting("gif"), "ERROR");

    mouseUp(d.Ok, Qt::LeftButton);
    EXPECT_FALSE(d.isLoaded());
    EXPECT_EQ(setting("jpg"), "1");
    for (int i = 0; i < 10; ++i)
        if (FileTypes::typeAt(i) != "jpg")
            EXPECT_EQ(setting(FileTypes::typeAt(i)), "0") << FileTypes::typeAt(i).toStdString();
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

} // namespace
