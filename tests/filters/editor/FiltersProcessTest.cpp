// The program Filters run as the viewer starts it: config.ini and temp.bmp in
// a temporary program folder, one start-up code per run.
#include "tests/filters/editor/EditorFixtures.h"

#include "tests/support/TestSupport.h"
#include "tests/support/XServer.h"
#include "engine/cDIB.h"
#include "engine/cDIBDither.h"
#include "engine/cDIBPal.h"
#include "engine/cDIBSave.h"
#include "engine/cDIBFilter.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/codecs/BmpFile.h"
#include "platform/profile/ProfileFile.h"

#include <QDir>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using namespace editortest;

enum class Pal { None, BlackWhite, Grey16, Grey256, Optimal16, Optimal256, Source };

struct Row {
    QString code;
    int sourceBpp;
    int bpp;           // depth of temp.bmp afterwards
    Pal palette;       // its colour table
    bool unchanged;    // pixels as the viewer wrote them
};

void PrintTo(const Row &r, std::ostream *os)
{
    *os << "code " << r.code.toStdString() << " on " << r.sourceBpp << " bits";
}

QString configValue(const testsupport::ProgramFolder &f, const QString &key)
{
    return profile::GetPrivateProfileString("QX-FLOWPOST", key, "ERROR", 255, f.file("config.ini"));
}

// What the operation makes of the picture, done here in the test's own
// process with the engine, written as temp.bmp would be.
QByteArray expectedFile(const QByteArray &source, int code)
{
    const gdi::StdPicture pic = codecs::readBmp(source);
    cDIB dib;
    cDIBPal pal;
    cDIBDither dither;
    int bpp = dib.CreateFromStdPicture(&pic, pal, dither);
    if (bpp != 1 && bpp != 4 && bpp != 8)
        bpp = 24;
    auto optimal = [&](int size, float r, float g, float b) {
        int x, y, w, h;
        dib.GetBestFitInfo(150, 150, x, y, w, h);
        cDIB sample;
        sample.Create(w, h, 0);
        sample.LoadDIBBlt(dib);
        pal.CreateOptimal(sample, size, 8, r, g, b);
    };
    switch (code) {
    case 8: bpp = 1; pal.CreateBlackAndWhite(); dither.DitherToBlackAndWhite(dib, 15); break;
    case 9: bpp = 4; pal.CreateGreys_016(); dither.DitherToGreyPalette(dib, pal, true); break;
    case 10: bpp = 8; pal.CreateGreys_256(); dither.DitherToGreyPalette(dib, pal, false); break;
    case 11: bpp = 4; optimal(16, 0.36f, 0.436f, 0.341f); dither.DitherToColorPalette(dib, pal, true); break;
    case 12: bpp = 8; optimal(256, 1, 1, 1); dither.DitherToColorPalette(dib, pal, true); break;
    case 14: bpp = 24; pal.Clear(); break;
    case 15: { cDIBFilter f; f.Colorize(dib, 0.5f, 0.25f, 1.0f); bpp = 24; break; }
    case 28: { cDIBFilter f; f.Despeckle(dib); bpp = 24; break; }
    default: break;
    }
    QTemporaryDir d;
    const QString name = d.filePath("expected.bmp");
    cDIBSave().Save_BMP(name, dib, pal, dither, uint8_t(bpp));
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void expectPalette(const gdi::StdPicture &pic, Pal kind, const gdi::StdPicture &source, const QString &what)
{
    const auto &table = pic.colorTable();
    switch (kind) {
    case Pal::None: EXPECT_TRUE(table.empty()) << what.toStdString(); break;
    case Pal::BlackWhite:
        EXPECT_EQ(table, (std::vector<uint32_t>{0, 0xFFFFFF})) << what.toStdString();
        break;
    case Pal::Grey16:
    case Pal::Grey256: {
        const int n = kind == Pal::Grey16 ? 16 : 256, step = kind == Pal::Grey16 ? 17 : 1;
        ASSERT_EQ(int(table.size()), n) << what.toStdString();
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(table[i], bgr(i * step, i * step, i * step)) << what.toStdString() << " entry " << i;
        break;
    }
    case Pal::Optimal16:
    case Pal::Optimal256: {
        // The picture's own colours come first, the rest is black.
        ASSERT_EQ(int(table.size()), kind == Pal::Optimal16 ? 16 : 256) << what.toStdString();
        for (uint32_t c : fixturePalette())
            EXPECT_NE(std::find(table.begin(), table.begin() + 4, c), table.begin() + 4) << what.toStdString();
        for (size_t i = 4; i < table.size(); ++i)
            EXPECT_EQ(table[i] & 0xFFFFFF, 0u) << what.toStdString();
        break;
    }
    case Pal::Source: EXPECT_EQ(table, source.colorTable()) << what.toStdString(); break;
    }
}

bool samePixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF))
                return false;
    return true;
}

// The picture the editor left on the clipboard. This process's own system
// clipboard may still hold what an earlier test put there: it is emptied
// first, so only the editor's persisted copy is read.
std::optional<QImage> editorClipboard()
{
    QGuiApplication::clipboard()->clear();
    return clipboard::image();
}

class FiltersProcess : public ::testing::TestWithParam<Row> {};

TEST_P(FiltersProcess, RunsTheOperationAndHandsThePictureBack)
{
    const Row row = GetParam();
    testsupport::ProgramFolder f;
    QTemporaryDir tmp;
    const QByteArray oldTmp = qgetenv("TMP");
    qputenv("TMP", QFile::encodeName(tmp.path())); // the undo files go here
    const QByteArray source = fixtureBmp(row.sourceBpp);
    f.write("temp.bmp", source);
    f.write("config.ini", "[QX-FLOWPOST]\natob=/pictures/a.jpg\nFilter=" + row.code.toUtf8() +
                              "\nWinState=0\nlang=0\n");
    ASSERT_FALSE(QFile::exists(clipboard::persistedFile()));

    QByteArray output;
    const int rc = testsupport::runProgram(f, "Filters", {}, 20000, &output);
    oldTmp.isEmpty() ? qunsetenv("TMP") : qputenv("TMP", oldTmp);
    const QString what = "code " + row.code + " on " + QString::number(row.sourceBpp) + " bits";
    ASSERT_EQ(rc, 0) << what.toStdString() << output.constData();

    EXPECT_EQ(configValue(f, "WinState"), "1") << what.toStdString();
    EXPECT_EQ(configValue(f, "Filter"), "ERROR") << what.toStdString(); // read once
    EXPECT_EQ(configValue(f, "atob"), "/pictures/a.jpg");
    EXPECT_EQ(configValue(f, "lang"), "0");

    const QByteArray written = f.read("temp.bmp");
    const gdi::StdPicture pic = codecs::readBmp(written);
    ASSERT_FALSE(pic.isNull()) << what.toStdString();
    const gdi::StdPicture src = codecs::readBmp(source);
    EXPECT_EQ(pic.sourceBpp(), row.bpp) << what.toStdString();
    expectPalette(pic, row.palette, src, what);
    if (row.unchanged)
        EXPECT_TRUE(samePixels(pic.toImage(), src.toImage())) << what.toStdString();
    else
        EXPECT_FALSE(samePixels(pic.toImage(), src.toImage())) << what.toStdString();
    EXPECT_EQ(written, expectedFile(source, row.code.toInt())) << what.toStdString();

    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files).isEmpty()) << what.toStdString();

    // The picture outlives the editor on the clipboard.
    const auto clip = editorClipboard();
    ASSERT_TRUE(clip.has_value()) << what.toStdString();
    EXPECT_TRUE(samePixels(*clip, pic.toImage())) << what.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    StartupCodes, FiltersProcess,
    ::testing::Values(Row{"8", 24, 1, Pal::BlackWhite, false}, Row{"9", 24, 4, Pal::Grey16, false},
                      Row{"10", 24, 8, Pal::Grey256, false}, Row{"11", 24, 4, Pal::Optimal16, true},
                      Row{"12", 24, 8, Pal::Optimal256, true}, Row{"13", 24, 24, Pal::None, true},
                      Row{"13", 8, 8, Pal::Source, true}, Row{"14", 24, 24, Pal::None, true},
                      Row{"14", 4, 24, Pal::None, true}, Row{"15", 24, 24, Pal::None, false},
                      Row{"15", 8, 24, Pal::None, false}, Row{"28", 24, 24, Pal::None, false},
                      Row{"28", 4, 24, Pal::None, false}, Row{"30", 24, 24, Pal::None, true},
                      Row{"4", 8, 8, Pal::Source, true}),
    [](const ::testing::TestParamInfo<Row> &i) {
        return "Code" + i.param.code.toStdString() + "From" + std::to_string(i.param.sourceBpp) + "Bits";
    });

// A filter-browser code (the browser opens) and a start by hand after the
// key was used (the window opens): a close hands the picture over on the
// clipboard without "WinState" and without touching temp.bmp.
TEST(FiltersProcessWindow, OpensTheWindowAndClosesWithoutWinState)
{
    for (const QByteArray &filterLine : {QByteArray("Filter=29\n"), QByteArray()}) {
        testsupport::ProgramFolder f;
        QTemporaryDir tmp;
        const QByteArray oldTmp = qgetenv("TMP");
        qputenv("TMP", QFile::encodeName(tmp.path()));
        const QByteArray source = fixtureBmp(24);
        f.write("temp.bmp", source);
        f.write("config.ini", "[QX-FLOWPOST]\n" + filterLine + "WinState=0\n");
        testsupport::RunningProgram p(f, "Filters");
        ASSERT_TRUE(p.waitStarted());
        // Loaded and waiting: the first snapshot exists.
        EXPECT_TRUE(testsupport::waitFor([&] { return !QDir(tmp.path()).entryList(QDir::Files).isEmpty(); }, 10000));
        EXPECT_EQ(p.process().state(), QProcess::Running);
        EXPECT_EQ(p.terminate(), 0);
        oldTmp.isEmpty() ? qunsetenv("TMP") : qputenv("TMP", oldTmp);
        EXPECT_EQ(configValue(f, "WinState"), "0");
        EXPECT_EQ(configValue(f, "Filter"), "ERROR");
        EXPECT_EQ(f.read("temp.bmp"), source);
        EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files).isEmpty());
        const auto clip = editorClipboard();
        ASSERT_TRUE(clip.has_value());
        EXPECT_TRUE(samePixels(*clip, codecs::readBmp(source).toImage()));
        EXPECT_TRUE(QFile::exists(f.file("Tesk.ini")));
        QFile::remove(clipboard::persistedFile());
    }
}

// A logout while "Unexpected error loading image" waits for its OK: the
// program ends through its close path, the box does not keep it alive.
TEST(FiltersProcessWindow, SigtermEndsTheProgramWhileAMessageIsUp)
{
    const auto x = testsupport::messageDisplay();
    if (!x)
        GTEST_SKIP() << "needs Xvfb, twm, xdotool and xprop";
    testsupport::ProgramFolder f;
    f.write("temp.bmp", "not a picture");
    f.write("config.ini", "[QX-FLOWPOST]\nFilter=8\nWinState=0\n");
    EXPECT_EQ(testsupport::endWhileAMessageIsUp(*x, f, testsupport::programPath("Filters")), 0);
    EXPECT_TRUE(QFile::exists(f.file("Tesk.ini")));
    EXPECT_EQ(configValue(f, "WinState"), "0");
    EXPECT_EQ(f.read("temp.bmp"), "not a picture");
}

// A program folder that cannot be written: the direct operation tells the
// user (ended here by a logout while it says so), sets no "WinState" and
// ends with status 1. The folder is made read-only in a mount namespace of
// the program's own.
TEST(FiltersProcessWindow, UnwritableProgramFolderFailsTheDirectOperation)
{
    const auto x = testsupport::messageDisplay();
    if (!x)
        GTEST_SKIP() << "needs Xvfb, twm, xdotool and xprop";
    testsupport::ProgramFolder f;
    const QByteArray source = fixtureBmp(24);
    f.write("temp.bmp", source);
    f.write("config.ini", "[QX-FLOWPOST]\nFilter=8\nWinState=0\n");
    const QString script = QStringLiteral(
        "mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" || exit 77; exec \"$1\"");
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {"-m", "sh", "-c", "mount --bind \"$0\" \"$0\"", f.path()});
    if (!probe.waitForFinished(5000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        GTEST_SKIP() << "no mount namespace here";

    EXPECT_EQ(testsupport::endWhileAMessageIsUp(*x, f, QStringLiteral("unshare"),
                                   {"-m", "sh", "-c", script, f.path(), testsupport::programPath("Filters")}),
              1);
    EXPECT_EQ(configValue(f, "WinState"), "0");
    EXPECT_EQ(f.read("temp.bmp"), source);
}

} // namespace
