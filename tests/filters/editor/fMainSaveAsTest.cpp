// The editor's Save as: the file written is the one asked about, and no
// other file changes.
#include "tests/filters/editor/EditorFixtures.h"
#include "filters/editor/fMain.h"
#include "filters/controls/ucInfo.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace {

using namespace editortest;

QByteArray picture64x48()
{
    return makeBmp(64, 48, 24, {}, [](int x, int y) { return bgr(x * 4, y * 5, (x * y) % 256); });
}

std::map<QString, QByteArray> checksums(const QString &folder)
{
    std::map<QString, QByteArray> sums;
    for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files)) {
        QFile in(f.filePath());
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        sums[f.fileName()] = QCryptographicHash::hash(in.readAll(), QCryptographicHash::Sha256);
    }
    return sums;
}

QByteArray kindOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "missing";
    const QByteArray head = f.read(8);
    if (head.startsWith("BM"))
        return "bmp";
    if (head.startsWith("\x89PNG"))
        return "png";
    if (head.startsWith("\xFF\xD8"))
        return "jpg";
    if (head.startsWith("GIF8"))
        return "gif";
    return "other";
}

// Type in the dialog (0 Bitmap, the one it opens with; 2 JPEG; 3 PNG) x name
// typed x the file to be written there before or not (and the answer to the
// question). Every other name of the case is there before and must stay as
// it was.
TEST(fMainSaveAs, WritesTheFileItAsksAbout)
{
    const struct {
        int type;
        const char *typed;
        const char *written; // the file the command writes
        const char *kind;    // and its type
    } cases[] = {
        {0, "x", "x.bmp", "bmp"},
        {0, "x.png", "x.png", "png"},   // the typed extension chooses the type
        {0, "x.PNG", "x.PNG", "png"},
        {0, "x.jpeg", "x.jpeg", "jpg"},
        {0, "x.tif", "x.tif.bmp", "bmp"}, // a type the editor does not write
        {3, "x", "x.png", "png"},
        {3, "x.bmp", "x.bmp", "bmp"},
        {3, "x.gif", "x.gif", "gif"},
        {3, "x.tif", "x.tif.png", "png"},
        {2, "x.png", "x.png", "png"},
    };
    enum class Target { Absent, PresentYes, PresentNo };
    const QStringList others = {"x", "x.bmp", "x.png", "x.PNG", "x.jpeg", "x.jpg", "x.gif", "x.tif",
                                "x.png.bmp", "x.tif.bmp", "x.tif.png", "x.bmp.png"};
    Editor e(picture64x48(), "");
    fMain w;
    w.Load();
    for (const auto &c : cases)
        for (Target target : {Target::Absent, Target::PresentYes, Target::PresentNo}) {
            SCOPED_TRACE(testing::Message() << "type " << c.type << ", typed " << c.typed << ", target "
                                            << int(target));
            QTemporaryDir d;
            const QString written = d.filePath(QString::fromLatin1(c.written));
            for (const QString &n : others)
                if (d.filePath(n) != written || target != Target::Absent)
                    ASSERT_TRUE(testsupport::writeFile(d.filePath(n), "before " + n.toUtf8()));
            const auto before = checksums(d.path());

            e.responder->prompts.clear();
            e.responder->saveAnswers = {d.filePath(QString::fromLatin1(c.typed))};
            e.responder->filterAnswers = {c.type};
            e.responder->msgBoxAnswers = {target == Target::PresentNo ? forms::vbNo : forms::vbYes};
            int16_t saveAs = 2;
            w.mnuFiles(saveAs);

            QStringList asked = {"Save as"};
            if (target != Target::Absent)
                asked << written + " already exists.\nDo you want to replace it?";
            if (target == Target::PresentNo)
                asked << "Save as"; // back to the dialog, where the user cancels
            EXPECT_EQ(e.responder->prompts, asked);

            auto after = checksums(d.path());
            if (target == Target::PresentNo) {
                EXPECT_EQ(after, before);
                continue;
            }
            EXPECT_EQ(kindOf(written), QByteArray(c.kind));
            EXPECT_TRUE(w.pictureSaved());
            EXPECT_EQ(w.FileExt(), QStringLiteral("*.") + QString::fromLatin1(c.kind));
            if (c.kind == QByteArray("png") && !QStandardPaths::findExecutable("pngcheck").isEmpty())
                EXPECT_EQ(QProcess::execute("pngcheck", {"-q", written}), 0);
            after.erase(QFileInfo(written).fileName());
            auto rest = before;
            rest.erase(QFileInfo(written).fileName());
            EXPECT_EQ(after, rest);
        }
}

// Only a Bitmap becomes the name that Save writes to again; the file pane
// names the file just written, whatever its type.
TEST(fMainSaveAs, OnlyABitmapBecomesTheFileName)
{
    Editor e(picture64x48(), "");
    fMain w;
    w.Load();
    w.show(); // the pane is wide enough for the names
    const ucInfo *info = w.findChild<ucInfo *>();
    ASSERT_NE(info, nullptr);
    QTemporaryDir d;
    int16_t saveAs = 2;
    for (const char *name : {"a.png", "c.jpg"}) {
        e.responder->saveAnswers = {d.filePath(name)};
        e.responder->filterAnswers = {0};
        w.mnuFiles(saveAs);
        EXPECT_EQ(w.LastFilename(), fMain::startupFile());
        EXPECT_TRUE(info->TextFile().endsWith(QLatin1String(name))) << info->TextFile().toStdString();
    }
    e.responder->saveAnswers = {d.filePath("b.bmp")};
    e.responder->filterAnswers = {3};
    w.mnuFiles(saveAs);
    EXPECT_EQ(w.LastFilename(), d.filePath("b.bmp"));
    EXPECT_TRUE(info->TextFile().endsWith(QLatin1String("b.bmp"))) << info->TextFile().toStdString();
}

// The dialog itself does not ask about an existing name: the one question
// comes from the editor, about the file it writes.
TEST(fMainSaveAs, TheDialogLeavesTheQuestionToTheEditor)
{
    struct Dialog : testsupport::ScriptedResponder {
        bool confirms = true;
        QString saveFile(forms::FileDialogRequest &req) override
        {
            QFileDialog d;
            d.setAcceptMode(QFileDialog::AcceptSave);
            if (req.customize)
                req.customize(d);
            confirms = !d.testOption(QFileDialog::DontConfirmOverwrite);
            return ScriptedResponder::saveFile(req);
        }
    };
    Editor e(picture64x48(), "");
    auto dialog = std::make_shared<Dialog>();
    forms::setResponder(dialog);
    {
        fMain w;
        w.Load();
        int16_t saveAs = 2;
        w.mnuFiles(saveAs); // cancelled
    }
    forms::setResponder(nullptr);
    EXPECT_FALSE(dialog->confirms);
}

} // namespace
