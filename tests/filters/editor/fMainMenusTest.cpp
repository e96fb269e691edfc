// The editor's menus, popup menu, Save as and Paste.
#include "filters/editor/Cmd_Menu.h"
#include "tests/filters/editor/EditorFixtures.h"
#include "filters/editor/MenuTable.h"
#include "filters/editor/fDialogEx.h"
#include "filters/editor/fMain.h"
#include "filters/editor/mDialogEx.h"
#include "filters/controls/ucInfo.h"

#include "platform/clipboard/Clipboard.h"
#include "engine/mGDIpEx.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

using namespace editortest;

QByteArray picture64x48()
{
    return makeBmp(64, 48, 24, {}, [](int x, int y) { return bgr(x * 4, y * 5, (x * y) % 256); });
}

struct Window {
    Editor e;
    fMain w;
    Window() : e(picture64x48(), "") { w.Load(); }
    // Opens a title and clicks the row with this caption.
    void choose(int title, const QString &caption)
    {
        w.Menu_top_Click(title);
        Cmd_Menu &m = w.CmdMenu();
        for (int16_t k = 1; k <= m.lastRow(); ++k)
            if (m.caption(k) == caption) {
                m.ButtonClick(k);
                return;
            }
        ADD_FAILURE() << "no row " << caption.toStdString();
    }
};

TEST(fMainMenus, SixteenColoursFromTheColorsTitle)
{
    Window t;
    t.choose(3, "16 Colors");
    EXPECT_EQ(t.w.pictureDepth(), 4);
    EXPECT_EQ(t.w.findChild<ucInfo *>("Info")->TextInfo(), "64x48x4bpp");
    EXPECT_FALSE(t.w.CmdMenu().isVisible());
    // The popup's rows are written in the font of the window's titles.
    EXPECT_EQ(t.w.CmdMenu().font(), t.w.Menu_top[3]->font());
}

// The File title: five commands and two separators make 137 x 110 pixels.
TEST(Cmd_MenuRows, SizeAndCaptions)
{
    QStringList ran;
    Cmd_Menu m([&](const QString &c) { ran << c; });
    m.ShowMenu();
    for (QString c : MenuTable::rows(0))
        m.CreateMenuButton(c);
    EXPECT_EQ(m.size(), QSize(137, 110));
    EXPECT_EQ(m.lastRow(), 7);
    EXPECT_TRUE(m.isSeparator(4));
    // A shorter menu afterwards: the height follows it.
    m.ShowMenu();
    QString sep = "-", odd = "Zoom In";
    m.CreateMenuButton(sep);
    m.CreateMenuButton(odd);
    EXPECT_EQ(m.size(), QSize(137, 3 + 2 + 20 + 3));
    EXPECT_EQ(m.rowRect(1).top(), 3);
    int16_t k = 2;
    m.Rollover(k);
    EXPECT_TRUE(m.highlighted(2));
    int16_t separator = 1;
    m.ButtonClick(separator);
    EXPECT_FALSE(m.isVisible());
    m.ButtonClick(k);
    EXPECT_EQ(ran, QStringList({"zoom in"}));
}

// Every row under every title runs a command; lookups take the caption as
// the row shows it, "&" included, in any case.
TEST(Cmd_MenuRows, EveryRowFindsItsCommand)
{
    int rows = 0;
    for (int title = 0; title < MenuTable::kTitles; ++title)
        for (const QString &row : MenuTable::rows(title)) {
            if (row == "-")
                continue;
            ++rows;
            const auto cmd = MenuTable::lookup(row);
            ASSERT_TRUE(cmd.has_value()) << MenuTable::title(title).toStdString() << ": " << row.toStdString();
            EXPECT_EQ(MenuTable::lookup(row.toUpper()), cmd) << row.toStdString();
        }
    EXPECT_GT(rows, 0);
    EXPECT_FALSE(MenuTable::lookup("-"));
    EXPECT_FALSE(MenuTable::lookup("Zoom In")); // the row is "Zoom &in"
    using MenuTable::command;
    EXPECT_EQ(MenuTable::lookup("Speia"), command(MenuTable::ColorFilterCommand::Sepia));
    EXPECT_EQ(MenuTable::lookup("&Save as..."), command(MenuTable::FileCommand::SaveAs));
}

// A caption that matches no command runs nothing: the picture stays.
TEST(fMainMenus, UnknownCaptionRunsNothing)
{
    Window t;
    const QImage before = gdi::toImage(t.w.canvas().DIB.hDIB());
    t.w.RunMenuCaption("zoom in");
    t.w.RunMenuCaption("nothing at all");
    EXPECT_EQ(gdi::toImage(t.w.canvas().DIB.hDIB()), before);
    EXPECT_EQ(t.w.undoFiles().undoPos(), 1);
}

// Save as "out" with the JPEG type writes out.jpg at quality 90.
TEST(fMainSaveAs, JpegAtQuality90)
{
    Window t;
    QTemporaryDir d;
    t.e.responder->saveAnswers = {d.filePath("out")};
    t.e.responder->filterAnswers = {2};
    t.choose(0, "&Save as...");
    const QString out = d.filePath("out.jpg");
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("\xFF\xD8"));
    ASSERT_TRUE(mGDIpEx::SavePictureGdip(t.w.canvas().DIB, d.filePath("q90.jpg"), 1, 90));
    QFile q(d.filePath("q90.jpg"));
    ASSERT_TRUE(q.open(QIODevice::ReadOnly));
    EXPECT_EQ(bytes, q.readAll());
    EXPECT_TRUE(t.w.pictureSaved());
    EXPECT_EQ(t.w.FileExt(), "*.jpg");
    EXPECT_EQ(t.w.dialogEx(), nullptr); // released after the command
}

// A folder that cannot be written (here a file stands where the folder
// should be, which holds even for root): the message, and the picture
// unsaved.
TEST(fMainSaveAs, FailureShowsAMessageAndLeavesUnsaved)
{
    Window t;
    int16_t negative = 1;
    t.w.mnuColorFilters(negative);
    ASSERT_FALSE(t.w.pictureSaved());
    QTemporaryDir d;
    QFile blocker(d.filePath("locked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    for (int type : {0, 3}) {
        t.e.responder->prompts.clear();
        t.e.responder->saveAnswers = {d.filePath("locked/out")};
        t.e.responder->filterAnswers = {type};
        t.choose(0, "&Save as...");
        EXPECT_FALSE(t.w.pictureSaved()) << type;
        ASSERT_EQ(t.e.responder->prompts.size(), 2) << type;
        EXPECT_TRUE(t.e.responder->prompts[1].startsWith("Unable to save")) << type;
    }
}

// Paste after an unsaved filter asks; Cancel keeps the picture, No takes
// the clipboard's.
TEST(fMainPaste, AsksBeforeReplacingAnUnsavedPicture)
{
    Window t;
    int16_t negative = 1;
    t.w.mnuColorFilters(negative);
    const QImage mine = gdi::toImage(t.w.canvas().DIB.hDIB());
    QImage other(10, 7, QImage::Format_RGB32);
    other.fill(QColor(10, 200, 30));
    ASSERT_TRUE(clipboard::setImage(other));
    t.e.responder->msgBoxAnswers = {forms::vbCancel};
    int16_t paste = 4;
    t.w.mnuEdits(paste);
    ASSERT_EQ(t.e.responder->prompts.size(), 1);
    EXPECT_EQ(t.e.responder->prompts[0], "Save changes before Paste ?");
    EXPECT_EQ(gdi::toImage(t.w.canvas().DIB.hDIB()), mine);

    t.e.responder->msgBoxAnswers = {forms::vbNo};
    t.w.mnuEdits(paste);
    EXPECT_EQ(t.w.canvas().DIB.Width(), 10);
    EXPECT_EQ(t.w.LastFilename(), "[Unnamed]");
    EXPECT_EQ(t.w.undoFiles().undoPos(), 1);
    // With only the pasted picture in the store nothing is asked.
    t.w.mnuEdits(paste);
    EXPECT_EQ(t.e.responder->prompts.size(), 2);
}

// "Yes" goes on only when the save worked.
TEST(fMainPaste, YesStopsWhenTheSaveFails)
{
    Window t;
    int16_t negative = 1;
    t.w.mnuColorFilters(negative);
    QImage other(10, 7, QImage::Format_RGB32);
    other.fill(Qt::red);
    ASSERT_TRUE(clipboard::setImage(other));
    ASSERT_TRUE(QFile::remove(t.e.folder.file("temp.bmp")));
    ASSERT_TRUE(QDir().mkdir(t.e.folder.file("temp.bmp"))); // cannot be written
    t.e.responder->msgBoxAnswers = {forms::vbYes};
    int16_t paste = 4;
    t.w.mnuEdits(paste);
    EXPECT_EQ(t.w.canvas().DIB.Width(), 64);
}

TEST(mDialogExTypes, FilterIndexAndTypeChange)
{
    const QString filter = "Bitmap (*.bmp)|*.bmp|GIF (*.gif)|*.gif|JPEG (*.jpg)|*.jpg|PNG (*.png)|*.png";
    const std::pair<const char *, int> names[] = {{"temp.bmp", 1}, {"a.GIF", 2}, {"/x/y.jpg", 3},
                                                  {"b.png", 4},    {"noext", 1}};
    for (auto [name, index] : names)
        EXPECT_EQ(mDialogEx::FilterIndexOfExtension(name, filter), index) << name;
    EXPECT_EQ(mDialogEx::TypePatternAt(filter, 2), "*.jpg");
    EXPECT_EQ(mDialogEx::TypePatternAt("Pictures|*.bmp;*.jpg", 0), "");

    QFileDialog d;
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setAcceptMode(QFileDialog::AcceptSave);
    QLineEdit *box = d.findChild<QLineEdit *>("fileNameEdit");
    ASSERT_NE(box, nullptr);
    box->setText("holiday.jpg");
    mDialogEx::TypeChanged(d, filter, "PNG (*.png)");
    EXPECT_EQ(box->text(), "holiday");
    EXPECT_EQ(d.defaultSuffix(), "png");
    mDialogEx::FolderChanged(d, nullptr);
    EXPECT_EQ(box->text(), "");
}

// The panel: it starts from the window's settings (quality 90 at first),
// writes them back, and previews and clears.
TEST(fDialogExPanel, SettingsAndPreview)
{
    Window t;
    EXPECT_EQ(t.w.DialogJPEGquality(), 90);
    fDialogEx p(t.w);
    EXPECT_EQ(p.sbQuality->value(), 90);
    EXPECT_EQ(p.lblQualityV->text(), "90");
    p.sbQuality->setValue(75);
    EXPECT_EQ(t.w.DialogJPEGquality(), 75);
    p.chkPreview->setChecked(true);
    p.chkPreview_Click();
    EXPECT_TRUE(t.w.DialogPreview());
    QFileDialog d;
    mDialogEx::SelectionChanged(d, &p, t.e.folder.file("temp.bmp"));
    EXPECT_EQ(p.lblSize->text(), "Size: 64x48");
    mDialogEx::SelectionChanged(d, &p, t.e.folder.file("missing.bmp"));
    EXPECT_EQ(p.lblSize->text(), "Size: 64x48");
    p.chkPreview->setChecked(false);
    p.chkPreview_Click();
    EXPECT_EQ(p.lblSize->text(), "Size:");
    EXPECT_EQ(p.Preview->DIB.hDIB(), nullptr);
}

} // namespace
