// The commands that change the shown picture: the hand-over to the real
// filter editor and back, rotations, flips, mirrors, the in-place crop and
// their undo steps.
#include "viewer/main/EditCommands.h"
#include "filters/editor/FilterTable.h"
#include "filters/editor/MenuTable.h"
#include "filters/editor/StartupTable.h"
#include "viewer/main/FilterHandOver.h"
#include "viewer/main/MainMenus.h"
#include "tests/viewer/main/ViewerMainFixture.h"
#include "engine/cDIB.h"
#include "engine/cDIBDither.h"
#include "engine/cDIBFilter.h"
#include "engine/cDIBPal.h"
#include "engine/cDIBSave.h"
#include "controls/chameleonButton.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/codecs/BmpFile.h"
#include "platform/codecs/PictureCodec.h"
#include "platform/imagecontrol/ImageControl.h"
#include "controls/qrxPicViewer.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QSet>
#include <QTemporaryDir>

namespace {

QImage shown(const Form1 &f)
{
    const auto p = f.PS1->Picture();
    return p ? p->toImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

void show(Form1 &f, const QImage &img)
{
    f.PS1->setPicture(std::make_shared<gdi::StdPicture>(gdi::StdPicture::fromImage(img)));
}

// A picture whose every pixel differs: red from x, green from y.
QImage numbered(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(10 + x * 20, 10 + y * 20, 128));
    return img;
}

// Sepia as the editor's engine makes it of the picture the viewer hands over.
QImage sepiaOf(const QImage &source)
{
    QTemporaryDir d;
    const QString in = d.filePath("in.bmp"), out = d.filePath("out.bmp");
    EXPECT_TRUE(codecs::writePictureFile(source, in, codecs::PictureFormat::Bmp));
    QFile f(in);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    gdi::StdPicture pic = codecs::readBmp(f.readAll());
    cDIB dib;
    cDIBPal pal;
    cDIBDither dither;
    dib.CreateFromStdPicture(&pic, pal, dither);
    cDIBFilter().Colorize(dib, 0.5f, 0.25f, 1.0f);
    cDIBSave().Save_BMP(out, dib, pal, dither, 24);
    QFile o(out);
    EXPECT_TRUE(o.open(QIODevice::ReadOnly));
    return codecs::readBmp(o.readAll()).toImage().convertToFormat(QImage::Format_RGB32);
}

void press(Form1 &f, short button) { emit f.PS1->MouseDown(button, 0, 5, 5); }

// What the editor runs for a start-up row, by the name it shows: the filter
// browser's filter, or the menu row of a command it runs at once.
QString editorRuns(const StartupTable::Row &row)
{
    if (row.dialog)
        return QString::fromLatin1(FilterTable::entry(row.filter).caption);
    for (int title = 0; title < MenuTable::kTitles; ++title)
        for (const QString &caption : MenuTable::rows(title))
            if (MenuTable::lookup(caption) == row.command)
                return caption;
    return {};
}

class EditCommandsTest : public ViewerMainTest {
protected:
    // Waits until the editor has handed its picture back.
    bool returned()
    {
        return testsupport::waitFor([&] { return key("WinState") == "1" && clipboard::hasImage(); }, 60000);
    }
};

} // namespace

// The picture goes to the real editor for sepia and comes back at the next
// left press on the pane, not at a right one; Undo and Redo switch between
// before and after.
TEST_F(EditCommandsTest, SepiaThroughTheEditorComesBackAtTheNextLeftPress)
{
    ProbeForm &f = start();
    f.handOver().setEditorPath(QStringLiteral(VISTREL_BIN_DIR "/Filters"));
    const QImage before = numbered(12, 8);
    show(f, before);
    f.Menus->run(QStringLiteral("optSpeia"), -1);
    EXPECT_TRUE(responder->prompts.isEmpty()) << responder->prompts.join('|').toStdString();
    ASSERT_TRUE(returned());
    EXPECT_EQ(key("Filter"), "ERROR"); // the editor has read it

    press(f, 2);
    f.Menus->menu(QStringLiteral("CmdRm"))->hide();
    EXPECT_EQ(shown(f), before);
    EXPECT_EQ(key("WinState"), "1");

    press(f, 1);
    const QImage after = shown(f);
    EXPECT_EQ(after, sepiaOf(before));
    EXPECT_NE(after, before);
    EXPECT_EQ(key("WinState"), "0");
    EXPECT_EQ(f.Xiala->currentText(), FilterHandOver::tempBmpPath());
    EXPECT_EQ(f.PictureSizeText, "Size: 12x8");

    f.Menus->run(QStringLiteral("optEdit"), 0);
    EXPECT_EQ(shown(f), before);
    f.Menus->run(QStringLiteral("optEdit"), 1);
    EXPECT_EQ(shown(f), after);
    clipboard::flushPersisted();
}

// A picture handed back waits for the next press whatever was shown since:
// it is taken in over another picture.
TEST_F(EditCommandsTest, APictureHandedBackIsTakenOverAnotherShownPicture)
{
    ProbeForm &f = start();
    f.handOver().setEditorPath(QStringLiteral(VISTREL_BIN_DIR "/Filters"));
    const QImage handed = numbered(6, 4);
    show(f, handed);
    f.Menus->run(QStringLiteral("optSpeia"), -1);
    ASSERT_TRUE(returned());
    show(f, numbered(3, 5));
    press(f, 1);
    EXPECT_EQ(shown(f), sepiaOf(handed));
    EXPECT_EQ(key("WinState"), "0");
    EXPECT_EQ(f.Xiala->currentText(), FilterHandOver::tempBmpPath());
    clipboard::flushPersisted();
}

// Closing the viewer, normal or maximized, leaves a picture no press has
// taken in waiting: the window state is not stored over it, and the first
// press after the next start takes it in.
TEST_F(EditCommandsTest, APictureHandedBackWaitsOverARestart)
{
    for (const bool maximized : {false, true}) {
        SCOPED_TRACE(maximized ? "maximized" : "normal");
        ProbeForm &f = start({{"winstate", "0"}});
        show(f, numbered(4, 4));
        if (maximized)
            f.showMaximized();
        settle();
        const QImage back = numbered(3, 2);
        handBack(back);
        f.close();
        EXPECT_EQ(key("WinState"), "1");
        DestroyFolderTree();
        form.reset();

        ProbeForm &again = start();
        show(again, numbered(5, 3));
        press(again, 1);
        EXPECT_EQ(shown(again), back);
        EXPECT_EQ(key("WinState"), "0");
        EXPECT_EQ(again.Xiala->currentText(), FilterHandOver::tempBmpPath());
        // Taken in, the window state is stored again.
        again.close();
        EXPECT_EQ(key("winstate"), "0");
        DestroyFolderTree();
        form.reset();
    }
    clipboard::flushPersisted();
}

// Each command hands its operation over, and the editor's start-up table
// turns the number into what the command asks for; without a picture
// nothing is written; an editor that cannot start is reported. The editor
// knows no number beyond these but three no command sends.
TEST_F(EditCommandsTest, CommandsHandTheirOperationOverAndTheEditorRunsIt)
{
    ProbeForm &f = start();
    f.handOver().setEditorPath(folder.file("no-such-editor"));
    const QString temp = FilterHandOver::tempBmpPath();

    f.Menus->run(QStringLiteral("optBlur"), -1);
    EXPECT_EQ(key("Filter"), "ERROR");
    EXPECT_FALSE(QFile::exists(temp));
    EXPECT_TRUE(responder->prompts.isEmpty());

    show(f, numbered(4, 4));
    using Op = EditorOperation;
    struct Row {
        const char *group;
        int index;
        std::optional<Op> operation; // none when the item sends nothing
        const char *editorRuns;
    } rows[] = {
        {"optBlur", -1, Op::Blur, "Blur"},
        {"optCrosshatch", -1, Op::ScanLines, "Scanlines"},
        {"optEmboss", -1, Op::Emboss, "Emboss"},
        {"optEmbossColor", -1, Op::Erode, "Erode"},
        {"optPencilDrawing", -1, Op::Contour, "Contour"},
        {"optPosterize", -1, Op::Pixelize, "Pixelaze"},
        {"optSpeia", -1, Op::Sepia, "Speia"},
        {"optNegative", -1, Op::Negative, "Negative"},
        {"optNoise", -1, Op::Noise, "Noise"},
        {"optRemoveNoise", -1, Op::Despeckle, "Despeckle"},
        {"optColor", 0, Op::Sharpen, "Sharpen"},
        {"optColor", 2, Op::Colorize, "Colorize"},
        {"optColor", 3, Op::RgbLevels, "RGB levels"},
        {"optColor", 5, Op::Brightness, "Brightness"},
        {"optColor", 6, Op::Contrast, "Contrast"},
        {"optColor", 1, std::nullopt, ""},
        {"optColorsub", 0, Op::BlackAndWhite, "Black and White"},
        {"optColorsub", 1, Op::Greys16, "16 Grays"},
        {"optColorsub", 2, Op::Greys256, "256 Grays"},
        {"optColorsub", 3, std::nullopt, ""},
        {"optColorsub", 4, Op::Colors16, "16 Colors"},
        {"optColorsub", 5, Op::Colors256, "256 Colors"},
        {"optColorsub", 6, Op::HiColors, "Hi Colors"},
        {"optColorsub", 7, Op::TrueColors, "True Colors"},
        {"Toolbar", 1, Op::Contrast, "Contrast"},
        {"Toolbar", 2, Op::Brightness, "Brightness"},
        {"Toolbar", 3, Op::ScanLines, "Scanlines"},
        {"Toolbar", 4, Op::Blur, "Blur"},
        {"Toolbar", 5, Op::Emboss, "Emboss"},
        {"Toolbar", 7, Op::Colorize, "Colorize"},
    };
    QSet<int> sent;
    for (const Row &r : rows) {
        EXPECT_TRUE(config::WriteConfigValue(QStringLiteral("none"), QStringLiteral("Filter")));
        QFile::remove(temp);
        responder->prompts.clear();
        if (QLatin1StringView(r.group) == u"Toolbar")
            emit f.Toolbar_Filter[r.index]->Click();
        else
            f.Menus->run(QString::fromLatin1(r.group), r.index);
        const std::string what = QStringLiteral("%1 %2").arg(r.group).arg(r.index).toStdString();
        if (!r.operation) {
            EXPECT_EQ(key("Filter"), "none") << what;
            continue;
        }
        const QString written = key("Filter");
        EXPECT_EQ(written, QString::number(int(*r.operation))) << what;
        const StartupTable::Lookup l = StartupTable::lookup(written);
        ASSERT_EQ(l.action, StartupTable::Action::Row) << what;
        EXPECT_EQ(l.row->operation, *r.operation) << what;
        EXPECT_EQ(editorRuns(*l.row), r.editorRuns) << what;
        sent.insert(written.toInt());
        EXPECT_TRUE(QFile::exists(temp)) << what;
        ASSERT_EQ(responder->prompts.size(), 1) << what;
        EXPECT_TRUE(responder->prompts[0].contains("could not be started")) << what;
    }
    const QSet<int> unsent{int(Op::EmbossDialog), int(Op::ErodeDialog), int(Op::Diffuse)};
    for (int code = -1; code <= 40; ++code)
        EXPECT_EQ(StartupTable::find(code) != nullptr, sent.contains(code) || unsent.contains(code)) << code;
    clipboard::flushPersisted();
}

// A hand-over whose picture (temp.bmp) or operation (config.ini) cannot be
// written tells the user and starts no editor; a picture pasted that cannot
// be kept in temp.bmp is shown, but the address does not name it.
TEST_F(EditCommandsTest, AHandOverThatCannotBeWrittenStartsNoEditor)
{
    ProbeForm &f = start();
    f.handOver().setEditorPath(folder.file("no-such-editor")); // started, it would be reported
    const QImage before = numbered(4, 4);
    show(f, before);
    const QString told = QStringLiteral("The picture could not be handed to the filter editor: ");
    // A settings file that is not a file is named as the cause.
    const QString folderTold = told + QStringLiteral("the program folder ") + folder.path() + QStringLiteral(" cannot be written.");
    const QString settingsTold = told + QStringLiteral("the settings file ") + folder.file("config.ini") +
                                 QStringLiteral(" is not a regular file.");
    for (const char *blocked : {"temp.bmp", "config.ini"}) {
        SCOPED_TRACE(blocked);
        const QString path = folder.file(QString::fromLatin1(blocked));
        QFile::remove(path);
        ASSERT_TRUE(QDir().mkdir(path)); // a folder in the file's place: no write reaches it
        responder->prompts.clear();
        f.Menus->run(QStringLiteral("optBlur"), -1);
        EXPECT_EQ(responder->prompts, QStringList{qstrcmp(blocked, "config.ini") ? folderTold : settingsTold});
        ASSERT_TRUE(QDir().rmdir(path));
        EXPECT_EQ(key("Filter"), "ERROR"); // no operation left for a later start
    }

    const QString temp = FilterHandOver::tempBmpPath();
    QFile::remove(temp);
    ASSERT_TRUE(QDir().mkdir(temp));
    const QString address = f.Xiala->currentText();
    const QImage back = numbered(3, 2);
    ASSERT_TRUE(clipboard::setImage(back));
    f.Pasteebox();
    EXPECT_EQ(shown(f), back);
    EXPECT_EQ(f.Xiala->currentText(), address);
    ASSERT_TRUE(QDir().rmdir(temp));
    clipboard::flushPersisted();
}

// Turns, flips and mirrors of a 4 x 2 picture, each undone and redone.
TEST_F(EditCommandsTest, TurnsFlipsAndMirrors)
{
    ProbeForm &f = start();
    const QImage src = numbered(4, 2);
    auto at = [&](int x, int y) { return src.pixel(x, y); };
    struct Row {
        const char *group;
        int index;
        QSize size;
        // Pixel (x, y) of the result is pixel from(x, y) of the source.
        std::function<QRgb(int, int)> from;
    } rows[] = {
        {"Cmdrotate", 1, {2, 4}, [&](int x, int y) { return at(y, 1 - x); }},     // 90 CW
        {"Cmdrotate", 2, {2, 4}, [&](int x, int y) { return at(3 - y, x); }},     // 90 CCW
        {"Cmdrotate", 0, {4, 2}, [&](int x, int y) { return at(3 - x, 1 - y); }}, // 180
        {"optImage", 1, {4, 2}, [&](int x, int y) { return at(x, 1 - y); }},      // flip vertical
        {"optImage", 2, {4, 2}, [&](int x, int y) { return at(3 - x, y); }},      // flip horizontal
        {"optImage", 3, {4, 2}, [&](int x, int y) { return at(x < 2 ? x : 3 - x, y); }}, // left half mirrored
        {"optImage", 4, {4, 2}, [&](int x, int y) { return at(x < 2 ? 3 - x : x, y); }}, // right half mirrored
    };
    for (const Row &r : rows) {
        const QString what = QStringLiteral("%1 %2").arg(r.group).arg(r.index);
        f.ResetUndo();
        show(f, src);
        f.Menus->run(QString::fromLatin1(r.group), r.index);
        const QImage out = shown(f);
        ASSERT_EQ(out.size(), r.size) << what.toStdString();
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                EXPECT_EQ(out.pixel(x, y), r.from(x, y)) << what.toStdString() << " at " << x << "," << y;
        f.Menus->run(QStringLiteral("optEdit"), 0);
        EXPECT_EQ(shown(f), src) << what.toStdString();
        f.Menus->run(QStringLiteral("optEdit"), 1);
        EXPECT_EQ(shown(f), out) << what.toStdString();
    }
    // A flip twice gives the picture back; a mirror twice is a mirror once.
    show(f, src);
    f.Menus->run(QStringLiteral("optImage"), 1);
    f.Menus->run(QStringLiteral("optImage"), 1);
    EXPECT_EQ(shown(f), src);
    f.Menus->run(QStringLiteral("optImage"), 3);
    const QImage once = shown(f);
    f.Menus->run(QStringLiteral("optImage"), 3);
    EXPECT_EQ(shown(f), once);
    clipboard::flushPersisted();
}

// The crop button covers the pane with the image control; the selection
// becomes the picture. A command during a crop ends it first, so its undo
// step goes back to the cropped picture.
TEST_F(EditCommandsTest, CropEndsBeforeTheNextCommand)
{
    ProbeForm &f = start();
    const QImage src = numbered(6, 4);
    show(f, src);
    emit f.Toolbar_Filter[8]->Click();
    EXPECT_TRUE(f.Edits->CropMode);
    EXPECT_FALSE(f.zendoPicopen->isHidden());
    EXPECT_TRUE(f.zendoPicopen->SelectionActive());
    f.zendoPicopen->setSelection(QRect(1, 1, 3, 2));

    f.Menus->run(QStringLiteral("optImage"), 2); // flip horizontal
    EXPECT_FALSE(f.Edits->CropMode);
    EXPECT_TRUE(f.zendoPicopen->isHidden());
    const QImage crop = src.copy(1, 1, 3, 2);
    EXPECT_EQ(shown(f), crop.mirrored(true, false));

    f.Menus->run(QStringLiteral("optEdit"), 0);
    EXPECT_EQ(shown(f), crop);
    f.Menus->run(QStringLiteral("optEdit"), 0);
    EXPECT_EQ(shown(f), src);
    clipboard::flushPersisted();
}

// The filter toolbar: eight buttons with their tooltips; without a picture
// they do nothing.
TEST_F(EditCommandsTest, FilterToolbarButtons)
{
    ProbeForm &f = start();
    const char *tips[9] = {"", "Contrast", "Brightess", "Scan lines", "Blur", "Emboss", "Photo Frames",
                           "Hue/Saturation/Lightness", "Crop Image"};
    ASSERT_EQ(f.Toolbar_Filter.size(), 9);
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(f.Toolbar_Filter[i]->toolTip(), tips[i]) << i;
    emit f.Toolbar_Filter[8]->Click();
    EXPECT_FALSE(f.Edits->CropMode);
    EXPECT_TRUE(f.zendoPicopen->isHidden());
}

// "WinState" comes just before the editor's picture: a press in between
// leaves it for the next one. A value that is no number means nothing.
TEST_F(EditCommandsTest, ThePictureIsTakenOnceItIsThere)
{
    ProbeForm &f = start();
    const QImage before = numbered(5, 5);
    show(f, before);
    for (const char *value : {"ERROR", "x", "2"}) {
        EXPECT_TRUE(config::WriteConfigValue(QString::fromLatin1(value), QStringLiteral("WinState")));
        ASSERT_TRUE(clipboard::setImage(numbered(2, 2)));
        press(f, 1);
        EXPECT_EQ(shown(f), before) << value;
    }
    ASSERT_TRUE(clipboard::OpenClipboard());
    clipboard::EmptyClipboard();
    clipboard::CloseClipboard();
    const QImage back = numbered(3, 2);
    EXPECT_TRUE(codecs::writePictureFile(back, FilterHandOver::tempBmpPath(), codecs::PictureFormat::Bmp));
    EXPECT_TRUE(config::WriteConfigValue(QStringLiteral("1"), QStringLiteral("WinState")));
    press(f, 1);
    EXPECT_EQ(shown(f), before);
    EXPECT_EQ(key("WinState"), "1");

    ASSERT_TRUE(clipboard::setImage(back));
    press(f, 1);
    EXPECT_EQ(shown(f), back);
    EXPECT_EQ(key("WinState"), "0");
    EXPECT_FALSE(clipboard::hasImage());
    EXPECT_EQ(f.Xiala->currentText(), FilterHandOver::tempBmpPath());
    clipboard::flushPersisted();
}

// Text copied elsewhere hides the picture the editor handed back; a picture
// copied after it, even one of the same size, is not the editor's, and no
// press takes it. Once the clipboard is empty again, the editor's picture is
// offered and taken.
TEST_F(EditCommandsTest, OnlyThePictureTheEditorHandedBackIsTaken)
{
    ProbeForm &f = start();
    const QImage before = numbered(5, 5);
    show(f, before);
    const QImage back = numbered(3, 2);
    handBack(back);
    QClipboard *system = QGuiApplication::clipboard();
    system->setText(QStringLiteral("words"));
    press(f, 1);
    EXPECT_EQ(shown(f), before);
    QImage other = back;
    other.setPixel(1, 1, qRgb(0, 0, 0));
    for (const QImage &copied : {numbered(4, 4), other}) {
        system->setImage(copied);
        press(f, 1);
        EXPECT_EQ(shown(f), before) << copied.width() << " x " << copied.height();
        EXPECT_EQ(key("WinState"), "1");
    }
    system->clear();
    press(f, 1);
    EXPECT_EQ(shown(f), back);
    EXPECT_EQ(key("WinState"), "0");
    clipboard::flushPersisted();
}

// Edge Detect runs in the image control and comes back through the
// clipboard, which it leaves empty; Undo brings the picture back.
TEST_F(EditCommandsTest, EdgeDetectThroughTheImageControl)
{
    ProbeForm &f = start();
    const QImage src = numbered(8, 6);
    show(f, src);
    ImageControl reference;
    reference.setImage(src);
    reference.ApplyEdgeDetect();
    f.Menus->run(QStringLiteral("optEdgeDetect"), -1);
    EXPECT_EQ(shown(f), reference.image().convertToFormat(QImage::Format_RGB32));
    EXPECT_FALSE(clipboard::hasImage());
    EXPECT_TRUE(f.zendoPicopen->image().isNull());
    f.Menus->run(QStringLiteral("optEdit"), 0);
    EXPECT_EQ(shown(f), src);
    clipboard::flushPersisted();
}
