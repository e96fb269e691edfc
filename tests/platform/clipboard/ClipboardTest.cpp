#include "tests/support/TestSupport.h"
#include "platform/clipboard/Clipboard.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>

namespace {

QImage pattern(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(0x70, y * 60, x * 40));
    return img;
}

int runTool(const testsupport::ProgramFolder &folder, const QStringList &args)
{
    QProcess p;
    p.setProcessEnvironment(folder.environment());
    p.start(QStringLiteral(CLIPBOARD_TOOL), args);
    if (!p.waitForFinished(20000))
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The files in the folder of the persisted copy.
QStringList persistedFolder()
{
    return QFileInfo(clipboard::persistedFile()).dir().entryList(QDir::Files | QDir::Hidden);
}

// Waits until this process writes the persisted copy: it holds a file open
// in the copy's folder (its temporary file may have no name there yet).
// False when the copy was written before that was seen, or neither came
// within 20 s.
bool waitUntilWriting()
{
    const QString folder = QFileInfo(clipboard::persistedFile()).path() + u'/';
    const QDeadlineTimer deadline(20000);
    while (!QFile::exists(clipboard::persistedFile()) && !deadline.hasExpired()) {
        std::error_code e;
        for (const auto &fd : std::filesystem::directory_iterator("/proc/self/fd", e))
            if (QString::fromStdString(std::filesystem::read_symlink(fd.path(), e).string()).startsWith(folder))
                return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// The bytes this process has handed to writes so far, its threads' included.
qint64 bytesWritten()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (io.open(QIODevice::ReadOnly))
        for (const QByteArray &line : io.readAll().split('\n'))
            if (line.startsWith("wchar:"))
                return line.mid(6).trimmed().toLongLong();
    return -1;
}

} // namespace

TEST(Clipboard, APictureOutlivesTheProgramThatPutItThere)
{
    testsupport::ProgramFolder folder;
    const QString out = folder.file(QStringLiteral("got.png"));
    // Nothing there yet.
    EXPECT_EQ(runTool(folder, {QStringLiteral("get"), out}), 2);
    // One process puts a picture and ends; another reads it.
    ASSERT_EQ(runTool(folder, {QStringLiteral("set"), QStringLiteral("4"), QStringLiteral("3")}), 0);
    ASSERT_EQ(runTool(folder, {QStringLiteral("get"), out}), 0);
    QImage got(out);
    ASSERT_EQ(got.size(), QSize(4, 3));
    EXPECT_EQ(got.convertToFormat(QImage::Format_RGB32), pattern(4, 3));
    // So does this process, whose own clipboard holds nothing.
    QGuiApplication::clipboard()->clear();
    const std::optional<QImage> here = clipboard::image();
    ASSERT_TRUE(here.has_value());
    EXPECT_EQ(*here, pattern(4, 3));
    EXPECT_TRUE(clipboard::IsClipboardFormatAvailable(clipboard::CF_BITMAP));
    EXPECT_EQ(clipboard::picture().Handle()->pixel(3, 2), 0x00707878u);
}

TEST(Clipboard, TheSystemClipboardComesFirst)
{
    testsupport::ProgramFolder folder;
    ASSERT_TRUE(clipboard::setImage(pattern(2, 2)));
    // Another picture put there by someone else wins.
    QGuiApplication::clipboard()->setImage(pattern(5, 5));
    EXPECT_EQ(clipboard::image()->size(), QSize(5, 5));
    // Text put there later means no picture, whatever was persisted.
    QGuiApplication::clipboard()->setText(QStringLiteral("words"));
    EXPECT_FALSE(clipboard::hasImage());
    EXPECT_FALSE(clipboard::image().has_value());
    EXPECT_TRUE(clipboard::picture().isNull());
    // An empty system clipboard falls back to the persisted copy.
    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(clipboard::image()->size(), QSize(2, 2));
}

TEST(Clipboard, OpenCloseEmptyAndOwnership)
{
    testsupport::ProgramFolder folder;
    gdi::HBITMAP bmp = gdi::CreateCompatibleBitmap(nullptr, 2, 1);
    EXPECT_FALSE(clipboard::SetClipboardData(clipboard::CF_BITMAP, bmp)); // not open; the bitmap is taken anyway
    EXPECT_FALSE(clipboard::EmptyClipboard());
    EXPECT_FALSE(clipboard::CloseClipboard());
    ASSERT_TRUE(clipboard::OpenClipboard());
    EXPECT_FALSE(clipboard::OpenClipboard());
    EXPECT_TRUE(clipboard::SetClipboardData(clipboard::CF_DIB, gdi::CreateCompatibleBitmap(nullptr, 3, 1)));
    EXPECT_TRUE(clipboard::CloseClipboard());
    EXPECT_TRUE(clipboard::flushPersisted());
    EXPECT_TRUE(QFile::exists(clipboard::persistedFile()));
    EXPECT_EQ(QFile::permissions(clipboard::persistedFile()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    // Written beside and renamed: no temporary file is left.
    EXPECT_EQ(QFileInfo(clipboard::persistedFile()).dir().entryList(QDir::Files),
              QStringList{QFileInfo(clipboard::persistedFile()).fileName()});
    EXPECT_EQ(clipboard::image()->size(), QSize(3, 1));
    ASSERT_TRUE(clipboard::OpenClipboard());
    EXPECT_TRUE(clipboard::EmptyClipboard());
    clipboard::CloseClipboard();
    EXPECT_FALSE(QFile::exists(clipboard::persistedFile()));
    EXPECT_FALSE(clipboard::hasImage());
    EXPECT_FALSE(clipboard::setImage(QImage()));
}

// A shown picture put there as it is: the system clipboard and the persisted
// copy give its image (opaque, its top row first whatever its rows' order,
// an icon's alpha taken off as for any image). The copy is written on the
// worker from the picture itself, of which it may by then hold the last
// reference.
TEST(Clipboard, APictureIsPutThereAsItsImage)
{
    QImage translucent = pattern(6, 4).convertToFormat(QImage::Format_ARGB32);
    translucent.setPixel(1, 1, qRgba(0xFF, 0x80, 0x10, 0x40));
    const struct {
        const char *name;
        std::function<gdi::StdPicture()> make;
    } cases[] = {
        {"top-down", [] { return gdi::StdPicture::fromImage(pattern(6, 4)); }},
        {"bottom-up, reserved bytes 0",
         [] {
             gdi::StdPicture p = gdi::StdPicture::blank(6, 4, 32, gdi::RowOrder::BottomUp);
             for (int y = 0; y < 4; ++y)
                 for (int x = 0; x < 6; ++x)
                     p.Handle()->setPixel(x, y, uint32_t(x * 40) | uint32_t(y * 60) << 8 | 0x00700000u);
             return p;
         }},
        {"icon", [&] { return gdi::StdPicture::icon(translucent); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ProgramFolder folder;
        auto picture = std::make_shared<const gdi::StdPicture>(c.make());
        const QImage expected = picture->toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_TRUE(clipboard::setPicture(std::move(picture)));
        std::optional<QImage> got = clipboard::image();
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, expected);
        // The system clipboard lets the picture go; the worker may still
        // write from it.
        QGuiApplication::clipboard()->clear();
        EXPECT_TRUE(clipboard::flushPersisted());
        got = clipboard::image();
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, expected);
        EXPECT_EQ(persistedFolder(), QStringList{QStringLiteral("clipboard.bmp")});
    }
    EXPECT_FALSE(clipboard::setPicture(nullptr));
    EXPECT_FALSE(clipboard::setPicture(std::make_shared<const gdi::StdPicture>()));
}

// A large picture's persisted copy still being written gives way to a newer
// picture put over it, nothing emptied first, or to the clipboard emptied:
// it stops short of its end, and the newer picture's copy, or none, is what
// is left, with no temporary file beside it.
TEST(Clipboard, ACopyUnderWayGivesWayToANewerPictureOrEmptying)
{
    constexpr int w = 8000, h = 6000;
    const QImage newer = pattern(3, 2);
    const struct {
        const char *name;
        std::function<void()> giveWay;
        QStringList left;
    } cases[] = {
        {"a newer picture",
         [&] {
             auto picture = std::make_shared<const gdi::StdPicture>(gdi::StdPicture::fromImage(newer));
             EXPECT_TRUE(clipboard::setPicture(std::move(picture)));
         },
         {QStringLiteral("clipboard.bmp")}},
        {"emptied",
         [] {
             ASSERT_TRUE(clipboard::OpenClipboard());
             EXPECT_TRUE(clipboard::EmptyClipboard());
             clipboard::CloseClipboard();
         },
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ProgramFolder folder;
        const qint64 before = bytesWritten();
        ASSERT_GE(before, 0);
        ASSERT_TRUE(clipboard::setPicture(std::make_shared<const gdi::StdPicture>(gdi::StdPicture::blank(w, h))));
        EXPECT_TRUE(waitUntilWriting()) << "the copy was not seen under way";
        c.giveWay();
        QGuiApplication::clipboard()->clear();
        EXPECT_TRUE(clipboard::flushPersisted());
        EXPECT_LT(bytesWritten() - before, qint64(w) * h * 4) << "the large copy was written to its end";
        EXPECT_EQ(persistedFolder(), c.left);
        const std::optional<QImage> got = clipboard::image();
        ASSERT_EQ(got.has_value(), !c.left.isEmpty());
        if (got) {
            EXPECT_EQ(*got, newer);
        }
    }
}
