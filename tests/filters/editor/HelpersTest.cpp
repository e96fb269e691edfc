/*
 * Runs the editor's small helpers against fixed input and scripted dialog answers, checking only
 * the results they return or leave behind. Dialogs never appear, because a responder object
 * returns queued answers in their place. The folder browser and the colour dialog each keep state
 * across calls within a run, so their tests reset it first and then check what one call leaves for
 * the next. The other tests check pure lookups and conversions, and how the slider checks its
 * range and raises its signals.
 */
#include "filters/editor/StartupTable.h"
#include "filters/editor/mBrowseFolder.h"
#include "filters/editor/mChooseColor.h"
#include "filters/editor/mMisc.h"
#include "controls/qrxSlider.h"

#include "tests/support/TestSupport.h"
#include "platform/forms/Error.h"

#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Only a.bmp exists in the folder. The folder itself counts as existing, and the * and ? patterns
// match it, while a pattern or name with no match, and an empty path, do not.
TEST(FileExists, FilesFoldersPatterns)
{
    QTemporaryDir d;
    QFile f(d.filePath("a.bmp"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    struct Case {
        QString path;
        bool exists;
    } cases[] = {
        {d.filePath("a.bmp"), true}, {d.path(), true},           {d.filePath("*.bmp"), true},
        {d.filePath("a.?mp"), true}, {d.filePath("*.gif"), false}, {d.filePath("b.bmp"), false},
        {QString(), false},
    };
    // The path is streamed into each failure so a failing case names itself.
    for (const Case &c : cases)
        EXPECT_EQ(mMisc::FileExists(c.path), c.exists) << c.path.toStdString();
}

TEST(CompactPath, KeepsTheNameAndFitsTheWidth)
{
    QFont font;
    const QFontMetrics fm(font);
    const QString path = "/home/user/pictures/holidays/2026/summer/beach.bmp";
    EXPECT_EQ(mMisc::CompactPath(font, path, fm.horizontalAdvance(path)), path);
    // The width is two pixels more than the expected shape needs, so any compaction of that shape
    // or a narrower one must fit.
    const int width = fm.horizontalAdvance("/home/.../summer/beach.bmp") + 2;
    const QString c = mMisc::CompactPath(font, path, width);
    EXPECT_LE(fm.horizontalAdvance(c), width);
    EXPECT_TRUE(c.startsWith("/home/...")) << c.toStdString();
    EXPECT_TRUE(c.endsWith("/beach.bmp")) << c.toStdString();
    // At 30 pixels not even the file name fits; only the width bound is demanded.
    EXPECT_LE(fm.horizontalAdvance(mMisc::CompactPath(font, path, 30)), 30);
}

// Both the default and the auto-default flags must end up cleared, not just the one set here.
TEST(SetPushButtonStyle, DropsTheDefaultLook)
{
    QPushButton b;
    b.setDefault(true);
    mMisc::SetPushButtonStyle(&b);
    EXPECT_FALSE(b.isDefault());
    EXPECT_FALSE(b.autoDefault());
}

// Folder answers are used in order, and an empty one acts as a cancel. A chosen folder becomes the
// start folder, while a cancel leaves it alone. A non-empty folder given by the caller replaces it
// even when cancelled. After a reset, the given "x" leaves the program folder with a trailing
// separator as the start.
TEST(BrowseForFolder, RemembersTheLastChoiceOfTheRun)
{
    testsupport::ProgramFolder f;
    testsupport::ScopedResponder r;
    mBrowseFolder::resetStartFolder();
    r->folderAnswers = {"/chosen/one", QString(), QString()};
    EXPECT_EQ(mBrowseFolder::BrowseForFolder(nullptr, "Textures", ""), "/chosen/one");
    EXPECT_EQ(mBrowseFolder::startFolder(), "/chosen/one");
    EXPECT_EQ(mBrowseFolder::BrowseForFolder(nullptr, "Textures", ""), "");
    EXPECT_EQ(mBrowseFolder::startFolder(), "/chosen/one");
    EXPECT_EQ(mBrowseFolder::BrowseForFolder(nullptr, "Textures", "/given"), "");
    EXPECT_EQ(mBrowseFolder::startFolder(), "/given");
    mBrowseFolder::resetStartFolder();
    r->folderAnswers = {QString()};
    mBrowseFolder::BrowseForFolder(nullptr, "Textures", "x");
    EXPECT_EQ(mBrowseFolder::startFolder(), f.path() + u'/');
}

// The user defines custom colour 3 inside the dialog, then confirms or cancels.
struct ColorUser : testsupport::ScriptedResponder {
    // One colour per dialog call is put into custom slot 3 while the dialog is open.
    std::deque<QColor> custom3;
    QColor chooseColor(const QColor &initial, const QString &title) override
    {
        // This records what slot 3 held when the dialog opened, before the scripted user changes
        // it.
        offered.push_back(QColorDialog::customColor(3));
        if (!custom3.empty()) {
            QColorDialog::setCustomColor(3, custom3.front());
            custom3.pop_front();
        }
        return ScriptedResponder::chooseColor(initial, title);
    }
    std::vector<QColor> offered;
};

// On the first call the sixteen custom slots are greys, slot n holding n times 17 per channel, so
// slot 1 is 0x111111 and slot 15 is 0xFFFFFF.
TEST(ChooseColorDialog, GreysFirstThenWhatTheUserLeft)
{
    auto user = std::make_shared<ColorUser>();
    forms::setResponder(user);
    mChooseColor::resetCustomColors();
    user->colorAnswers = {QColor(255, 0, 0), QColor()};
    user->custom3 = {QColor(1, 2, 3)};
    // Picked red (255,0,0) comes back as 0x0000FF, with red in the low byte.
    EXPECT_EQ(mChooseColor::ChooseColorDialog(nullptr, 0x00FF00, false), 0x0000FF);
    EXPECT_EQ(user->offered[0], QColor(51, 51, 51)); // grey 3 x 17
    const auto c = mChooseColor::customColors();
    EXPECT_EQ(c[0], 0u);
    EXPECT_EQ(c[1], 0x111111u);
    // The user's (1,2,3) is stored with red lowest, giving 0x030201.
    EXPECT_EQ(c[3], 0x030201u);
    EXPECT_EQ(c[15], 0xFFFFFFu);
    // An invalid QColor answer acts as a cancel and gives -1.
    EXPECT_EQ(mChooseColor::ChooseColorDialog(nullptr, 0, true), -1);
    EXPECT_EQ(user->offered[1], QColor(1, 2, 3)); // offered again in the same run
    forms::setResponder(nullptr);
}

// Values are trimmed before parsing, so " 14 " is found. Whole numbers with no row, such as 4, 30
// or -8, and a non-integer like 8.5, give Unknown. Only text that is not a number gives
// NotANumber.
TEST(StartupTable, CodesAndValues)
{
    struct Case {
        QString value;
        StartupTable::Action action;
        bool dialog;
        int filterOrIndex;
    } cases[] = {
        {"5", StartupTable::Action::Row, true, 10},     {"16", StartupTable::Action::Row, true, 23},
        {"8", StartupTable::Action::Row, false, 0},     {"13", StartupTable::Action::Row, false, 7},
        {" 14 ", StartupTable::Action::Row, false, 8},  {"15", StartupTable::Action::Row, false, 2},
        {"28", StartupTable::Action::Row, false, 7},    {"29", StartupTable::Action::Row, true, 2},
        {"30", StartupTable::Action::Unknown, false, 0}, {"4", StartupTable::Action::Unknown, false, 0},
        {"8.5", StartupTable::Action::Unknown, false, 0}, {"-8", StartupTable::Action::Unknown, false, 0},
        {"ERROR", StartupTable::Action::NotANumber, false, 0}, {"", StartupTable::Action::NotANumber, false, 0},
    };
    for (const Case &c : cases) {
        const auto l = StartupTable::lookup(c.value);
        EXPECT_EQ(l.action, c.action) << c.value.toStdString();
        if (l.action == StartupTable::Action::Row) {
            EXPECT_EQ(l.row->dialog, c.dialog) << c.value.toStdString();
            // Dialog rows carry a filter number, and other rows a menu command whose index is
            // checked instead.
            EXPECT_EQ(l.row->dialog ? l.row->filter : l.row->command->index, c.filterOrIndex) << c.value.toStdString();
        }
    }
    EXPECT_EQ(StartupTable::find(15)->command->group, MenuTable::Group::ColorFilters);
    EXPECT_EQ(StartupTable::find(28)->command->group, MenuTable::Group::Definitions);
    EXPECT_TRUE(StartupTable::find(17)->busy);
    EXPECT_FALSE(StartupTable::find(7)->busy);
}

// The slider starts at 0..10 with value 0. ValueChanged fires only on a real change, and reaching
// an end fires ArrivedFirst or ArrivedLast.
TEST(qrxSlider, RangeAndEvents)
{
    qrxSlider s;
    EXPECT_EQ(s.Min(), 0);
    EXPECT_EQ(s.Max(), 10);
    EXPECT_EQ(s.Value(), 0);
    int changed = 0, last = 0, first = 0;
    QObject::connect(&s, &qrxSlider::ValueChanged, [&] { ++changed; });
    QObject::connect(&s, &qrxSlider::ArrivedLast, [&] { ++last; });
    QObject::connect(&s, &qrxSlider::ArrivedFirst, [&] { ++first; });
    s.setMax(100);
    EXPECT_EQ(changed, 0);
    s.setValue(100);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(last, 1);
    s.setValue(100);
    EXPECT_EQ(changed, 1);
    // Raising the minimum above the value pulls the value up with it, which also counts as a
    // change and an arrival at the first position.
    s.setMin(5); // the value moves to the new minimum
    EXPECT_EQ(s.Value(), 5);
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(first, 1);
    // This gives the forms::Error number a call throws, or 0 when it throws nothing.
    auto errorOf = [](auto fn) {
        try {
            fn();
        } catch (const forms::Error &e) {
            return e.number();
        }
        return 0;
    };
    EXPECT_EQ(errorOf([&] { s.setValue(101); }), 380);
    EXPECT_EQ(errorOf([&] { s.setValue(4); }), 380);
    // A minimum equal to the maximum is refused, and so is a maximum equal to the minimum. Refused
    // calls throw error 380 and leave range and value as they were.
    EXPECT_EQ(errorOf([&] { s.setMin(100); }), 380);
    EXPECT_EQ(errorOf([&] { s.setMax(5); }), 380);
    EXPECT_EQ(s.Min(), 5);
    EXPECT_EQ(s.Max(), 100);
    EXPECT_EQ(s.Value(), 5);
}

} // namespace
