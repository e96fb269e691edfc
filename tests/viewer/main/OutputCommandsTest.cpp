#include "viewer/main/OutputCommands.h"
#include "controls/chameleonButton.h"
#include "viewer/dialogs/frmEffect.h"
#include "viewer/dialogs/frmTemp.h"
#include "viewer/main/Startup.h"
#include "platform/codecs/PictureCodec.h"
#include "tests/viewer/main/ViewerMainFixture.h"
#include "controls/qrxPicViewer.h"
#include "platform/registry/Registry.h"
#include "platform/shell/Wallpaper.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace {

void showPicture(Form1 &f, int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(200, 40, 10));
    f.PS1->setPicture(std::make_shared<gdi::StdPicture>(gdi::StdPicture::fromImage(img)));
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// identify's "width height" of a file, or empty when it cannot read it.
QString identify(const QString &path)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("identify"));
    if (tool.isEmpty())
        return QStringLiteral("no identify");
    QProcess p;
    p.start(tool, {QStringLiteral("-format"), QStringLiteral("%w %h\n"), path});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).section(u'\n', 0, 0).trimmed();
}

} // namespace

TEST_F(ViewerMainTest, SaveAsWritesEachOfTheNineTypes)
{
    ProbeForm &f = start();
    showPicture(f, 64, 48);
    QTemporaryDir out;
    // The JPEG panel of the effects dialog: its Ok writes the file.
    responder->modalHook = [](QDialog &d) {
        if (auto *jpeg = qobject_cast<frmEffect *>(&d))
            jpeg->CmdOpen_Click();
    };
    for (const char *ext : {"bmp", "emf", "gif", "jpg", "ico", "png", "tga", "tif", "wmf", "jpeg", "tiff"}) {
        const QString name = out.filePath(QStringLiteral("pic.%1").arg(QString::fromLatin1(ext)));
        responder->saveAnswers.push_back(name);
        if (QByteArray(ext) == "ico")
            responder->msgBoxAnswers.push_back(forms::vbNo); // keep the size
        ASSERT_TRUE(f.Output->SaveGIF()) << ext;
        // ImageMagick reads no EMF here: our own reader does.
        if (QByteArray(ext) == "emf")
            EXPECT_EQ(codecs::readPictureFile(name).size(), QSize(64, 48));
        else
            EXPECT_EQ(identify(name), QStringLiteral("64 48")) << ext;
    }
    // A name without an extension is written as BMP.
    responder->saveAnswers.push_back(out.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(f.Output->SaveGIF());
    EXPECT_TRUE(bytesOf(out.filePath(QStringLiteral("plain.bmp"))).startsWith("BM"));
}

// An icon keeps the size the user chose up to the 256 pixels an icon entry
// can hold; a larger picture kept at its size is refused with a reason, and
// nothing is written.
TEST_F(ViewerMainTest, SaveAsIcoKeepsTheSizeAnIconCanHold)
{
    ProbeForm &f = start();
    QTemporaryDir out;
    const struct {
        int w, h;
        int answer;
        const char *written; // identify's size, or null when nothing is written
    } cases[] = {
        {32, 32, 0, "32 32"},          {48, 300, forms::vbYes, "32 32"},  {256, 256, forms::vbNo, "256 256"},
        {257, 100, forms::vbNo, nullptr}, {100, 400, forms::vbNo, nullptr}, {640, 480, forms::vbYes, "32 32"},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        showPicture(f, c.w, c.h);
        const QString name = out.filePath(QStringLiteral("icon%1.ico").arg(++n));
        responder->prompts.clear();
        responder->saveAnswers.push_back(name);
        if (c.answer)
            responder->msgBoxAnswers.push_back(c.answer);
        EXPECT_EQ(f.Output->SaveGIF(), c.written != nullptr);
        // The file dialog, the question about resizing, and a refusal.
        ASSERT_EQ(responder->prompts.size(), 1 + (c.answer ? 1 : 0) + (c.written ? 0 : 1));
        if (c.written) {
            EXPECT_EQ(identify(name), QString::fromLatin1(c.written));
        } else {
            EXPECT_FALSE(QFile::exists(name));
            EXPECT_EQ(responder->prompts.last(), QStringLiteral("An icon holds at most 256 by 256 pixels; this picture is "
                                                            "%1 by %2 pixels.\nResize it first, or save it as another type.")
                                                 .arg(c.w)
                                                 .arg(c.h));
        }
    }
}

TEST_F(ViewerMainTest, SaveAsAsksOnceBeforeReplacingAFile)
{
    ProbeForm &f = start();
    showPicture(f, 64, 48);
    QTemporaryDir out;
    const QString name = out.filePath(QStringLiteral("keep.png"));
    QFile old(name);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("not a picture");
    old.close();
    // The file dialog has asked about the name it gave: no second question.
    const auto questions = [&] { return responder->prompts.filter(QStringLiteral("already exists")).size(); };
    responder->saveAnswers.push_back(name);
    EXPECT_TRUE(f.Output->SaveGIF());
    EXPECT_EQ(questions(), 0);
    EXPECT_TRUE(bytesOf(name).startsWith("\x89PNG"));

    // A name the dialog gave without an extension gains one here; the file
    // of that name is asked about.
    const QString bmp = out.filePath(QStringLiteral("plain.bmp"));
    QFile other(bmp);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("not a picture");
    other.close();
    responder->saveAnswers.push_back(out.filePath(QStringLiteral("plain")));
    responder->msgBoxAnswers.push_back(forms::vbNo);
    EXPECT_FALSE(f.Output->SaveGIF());
    EXPECT_EQ(bytesOf(bmp), QByteArray("not a picture"));
    responder->saveAnswers.push_back(out.filePath(QStringLiteral("plain")));
    responder->msgBoxAnswers.push_back(forms::vbYes);
    EXPECT_TRUE(f.Output->SaveGIF());
    EXPECT_TRUE(bytesOf(bmp).startsWith("BM"));
    EXPECT_EQ(questions(), 2);

    // A folder that cannot be written is reported, with the file.
    const QString missing = out.filePath(QStringLiteral("missing/dir/x.png"));
    responder->saveAnswers.push_back(missing);
    EXPECT_FALSE(f.Output->SaveGIF());
    EXPECT_TRUE(responder->prompts.last().startsWith(QStringLiteral("Unable to save ") + missing + u'\n'))
        << responder->prompts.last().toStdString();
}

// A JPEG that cannot be written: the box names the file and why, and the
// quality panel stays up and working, so Ok saves once the place is free
// and Cancel leaves. No other save path tells less.
TEST_F(ViewerMainTest, AFailedSaveNamesTheFileAndTheReason)
{
    ProbeForm &f = start();
    showPicture(f, 64, 48);
    QTemporaryDir out;
    const struct {
        const char *what, *name;
        bool folderInTheWay; // a folder stands where the file goes
    } cases[] = {
        {"jpeg into a missing folder", "missing/x.jpg", false},
        {"jpeg onto a folder", "taken.jpg", true},
        {"png onto a folder", "taken.png", true},
        {"bmp onto a folder", "taken.bmp", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = out.filePath(QString::fromLatin1(c.name));
        if (c.folderInTheWay)
            ASSERT_TRUE(QDir().mkpath(name));
        responder->prompts.clear();
        responder->saveAnswers.push_back(name);
        bool usable = false, savedOnRetry = false;
        responder->modalHook = [&](QDialog &d) {
            auto *jpeg = qobject_cast<frmEffect *>(&d);
            if (!jpeg)
                return;
            jpeg->CmdOpen_Click();
            usable = jpeg->isLoaded() && !jpeg->CmdOpen->isHidden() && jpeg->CmdOpen->isEnabled() &&
                     !QApplication::overrideCursor();
            // The place made free, Ok tries again and writes the file;
            // else Cancel leaves.
            if (c.folderInTheWay && QDir().rmdir(name)) {
                jpeg->CmdOpen_Click();
                savedOnRetry = bytesOf(name).startsWith("\xFF\xD8");
                QFile::remove(name);
            } else {
                emit jpeg->CmdSave->Click();
            }
        };
        f.Output->SaveGIF();
        responder->modalHook = nullptr;
        const QStringList boxes = responder->prompts.filter(QStringLiteral("Unable to save"));
        ASSERT_EQ(boxes.size(), 1) << responder->prompts.join(u'|').toStdString();
        const QString told = boxes.first();
        const QString head = QStringLiteral("Unable to save ") + name + u'\n';
        EXPECT_TRUE(told.startsWith(head)) << told.toStdString();
        EXPECT_GT(told.size(), head.size() + 3) << "no reason: " << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("could not be written."))) << told.toStdString();
        if (QString::fromLatin1(c.name).endsWith(u"jpg")) {
            EXPECT_TRUE(usable) << "the quality panel is not usable after the failure";
            EXPECT_EQ(savedOnRetry, c.folderInTheWay);
        }
        EXPECT_EQ(QFileInfo::exists(name), c.folderInTheWay && !savedOnRetry); // nothing written in the way
        QDir().rmdir(name);
        EXPECT_FALSE(QApplication::overrideCursor());
    }

    // The wallpaper's own file, before the desktop is asked.
    const QByteArray oldDesktop = qgetenv("XDG_CURRENT_DESKTOP");
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    const QString wallpaper = shell::wallpaperFile();
    QFile::remove(wallpaper);
    ASSERT_TRUE(QDir().mkpath(wallpaper));
    responder->prompts.clear();
    f.Output->CmdWall(0);
    qputenv("XDG_CURRENT_DESKTOP", oldDesktop);
    EXPECT_TRUE(QDir().rmdir(wallpaper));
    ASSERT_EQ(responder->prompts.size(), 1);
    EXPECT_TRUE(responder->prompts[0].startsWith(QStringLiteral("Unable to save ") + wallpaper + u'\n'))
        << responder->prompts[0].toStdString();
}

TEST_F(ViewerMainTest, StretchWallpaperGoesThroughTheDesktopSetting)
{
    QTemporaryDir bin;
    const QString log = bin.filePath(QStringLiteral("calls"));
    QFile stub(bin.filePath(QStringLiteral("gsettings")));
    ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
    stub.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\" >> '%1'; done\necho >> '%1'\n").arg(log).toUtf8());
    stub.close();
    stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH"), oldDesktop = qgetenv("XDG_CURRENT_DESKTOP");
    qputenv("PATH", bin.path().toUtf8() + ':' + oldPath);
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");

    ProbeForm &f = start();
    showPicture(f, 30, 20);
    f.Output->CmdWall(2);

    qputenv("PATH", oldPath);
    qputenv("XDG_CURRENT_DESKTOP", oldDesktop);
    const QString key = QStringLiteral("Control Panel\\Desktop");
    EXPECT_EQ(registry::QueryValue(registry::HKEY_CURRENT_USER, key, QStringLiteral("WallpaperStyle"))->text, "2");
    EXPECT_EQ(registry::QueryValue(registry::HKEY_CURRENT_USER, key, QStringLiteral("TileWallpaper"))->text, "0");
    const QString calls = QString::fromUtf8(bytesOf(log));
    const QString uri = QUrl::fromLocalFile(shell::wallpaperFile()).toString();
    EXPECT_TRUE(calls.contains(QStringLiteral("set|org.gnome.desktop.background|picture-uri|") + uri + u'|')) << calls.toStdString();
    EXPECT_TRUE(calls.contains(QStringLiteral("picture-options|stretched|"))) << calls.toStdString();
    EXPECT_EQ(QImage(shell::wallpaperFile()).size(), QSize(30, 20));
    EXPECT_FALSE(shell::wallpaperFile().startsWith(folder.path())); // outlives the program folder
}

TEST_F(ViewerMainTest, WallpaperOnAnUnknownDesktopIsReported)
{
    const QByteArray oldDesktop = qgetenv("XDG_CURRENT_DESKTOP");
    qputenv("XDG_CURRENT_DESKTOP", "twm");
    ProbeForm &f = start();
    showPicture(f, 30, 20);
    f.Output->CmdWall(0);
    qputenv("XDG_CURRENT_DESKTOP", oldDesktop);
    ASSERT_FALSE(responder->prompts.isEmpty());
    EXPECT_TRUE(responder->prompts.last().contains(QStringLiteral("not supported")));
    EXPECT_FALSE(registry::QueryValue(registry::HKEY_CURRENT_USER, QStringLiteral("Control Panel\\Desktop"),
                                      QStringLiteral("WallpaperStyle")));
}

// The print dialog names the picture shown, not the last thumbnail clicked.
TEST_F(ViewerMainTest, PrintNamesTheShownPicture)
{
    ProbeForm &f = start();
    showPicture(f, 64, 48);
    CurrentFilePath = QStringLiteral("/pics/last-thumbnail.jpg");
    f.Xiala->setEditText(QStringLiteral("/pics/shown.jpg"));
    QString named;
    responder->modalHook = [&](QDialog &d) {
        if (auto *print = qobject_cast<frmTemp *>(&d))
            named = print->txtFileName->text();
    };
    f.Output->PrintCurrentPicture();
    CurrentFilePath.clear();
    EXPECT_EQ(named, QStringLiteral("/pics/shown.jpg"));
}
