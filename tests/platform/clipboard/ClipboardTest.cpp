#include "tests/support/TestSupport.h"
#include "platform/clipboard/Clipboard.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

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
