// The viewer's strip taking in changes of the shown folder, in processor
// time of the whole viewer (its reader threads too), in one run:
// - a photo joining a folder of 200 photos of 6000 x 4000 (thumbs_bench's),
//   against reading that one photo's thumbnail alone (goal: at most 3 x);
// - every file of a folder of 20,000 small pictures renamed by another
//   process (goal: at most 1 s; the too-many-pages box answered once).
//
//   strip_bench [photo folder]      (default: $TMPDIR/vistrel-thumbs-bench)
#include "viewer/main/Form1.h"
#include "viewer/thumbnails/ThumbLoader.h"
#include "viewer/thumbnails/ThumbNailList.h"
#include "platform/forms/FileListBox.h"
#include "platform/forms/Responder.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kPhotos = 200, kSmall = 20000;

double processSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// Lets the viewer run until pred holds (false after ms), looking every
// 20 ms: the event loop sleeps in between, so the wait costs next to no
// processor time of its own.
bool waitFor(const std::function<bool()> &pred, int ms)
{
    QElapsedTimer t;
    t.start();
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (pred() || t.elapsed() > ms)
            loop.quit();
    });
    look.start(20);
    if (!pred())
        loop.exec();
    return pred();
}

void idle(int ms)
{
    waitFor([] { return false; }, ms);
}

// The box for too many pages is answered at once; nothing else is asked.
class Answers : public forms::Responder {
public:
    int boxes = 0;
    int msgBox(const QString &, int, const QString &) override { return ++boxes, forms::vbOK; }
    QString inputBox(const QString &, const QString &, const QString &) override { return {}; }
    QStringList openFiles(forms::FileDialogRequest &) override { return {}; }
    QString saveFile(forms::FileDialogRequest &) override { return {}; }
    QString chooseFolder(const QString &, const QString &) override { return {}; }
    QColor chooseColor(const QColor &, const QString &) override { return {}; }
    int showModal(QDialog &) override { return 0; }
};

int renameAll(const QString &dir)
{
    for (const QString &name : QDir(dir).entryList(QDir::Files))
        if (!QFile::rename(dir + u'/' + name, dir + QStringLiteral("/r-") + name))
            return 1;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && QByteArray(argv[1]) == "--rename")
        return renameAll(QString::fromLocal8Bit(argv[2]));
    QTemporaryDir program;
    qputenv("VISTREL_PROGRAM_DIR", QFile::encodeName(program.path()));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The strip shown, as a user who has opened the browse panes left it.
    QFile ini(program.filePath("config.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write("[QX-FLOWPOST]\nass=1\nbottombrowser=0\nfolderbrowser=0\nObcBrowse=1\nwinstate=0\n"
              "mewidth=15000\nmeheight=9000\nbottom=5000\n");
    ini.close();
    QApplication app(argc, argv);
    auto answers = std::make_shared<Answers>();
    forms::setResponder(answers);

    const QString photos = app.arguments().size() > 1 ? app.arguments()[1]
                                                      : QDir::tempPath() + QStringLiteral("/vistrel-thumbs-bench");
    if (QProcess::execute(QApplication::applicationDirPath() + QStringLiteral("/thumbs_bench"),
                          {QStringLiteral("--make"), photos}) != 0)
        return 1;
    QTemporaryDir work;
    const QString folder = work.filePath(QStringLiteral("photos"));
    QDir().mkpath(folder);
    for (int i = 0; i < kPhotos; ++i) {
        const QString name = QStringLiteral("/photo%1.jpg").arg(i, 3, 10, QChar(u'0'));
        if (::link(QFile::encodeName(photos + name).constData(), QFile::encodeName(folder + name).constData()) != 0 &&
            !QFile::copy(photos + name, folder + name))
            return 1;
    }

    Form1 form;
    form.Show();
    form.SetLoad();
    form.show();
    auto *strip = static_cast<ThumbNailList *>(form.ThumBottom.widget());
    const auto drawn = [&] {
        int n = 0;
        for (int i = 0; i < strip->File1.size(); ++i)
            n += strip->CellTable.value(i).drawn;
        return n;
    };
    form.setFile1Path(folder);
    if (!waitFor([&] { return !strip->Loading && drawn() == kPhotos; }, 120000)) {
        std::printf("the strip of %d photos was not built (%d drawn, %d a page, strip %d x %d)\n", kPhotos, drawn(),
                    strip->CellsPerPage, strip->width(), strip->height());
        return 1;
    }
    std::printf("%d photos on %lld pages of %d\n", kPhotos, qlonglong(strip->ThumbPage_.size()), strip->CellsPerPage);
    idle(2000);

    // A photo joins the folder, five times at different places: the cells
    // after it move. Medians of the five.
    std::vector<double> changes, decodes;
    bool joined = true;
    for (int k = 0; k < 5; ++k) {
        const QString joining = folder + QStringLiteral("/photo%1b.jpg").arg(20 + 40 * k, 3, 10, QChar(u'0'));
        const int before = drawn();
        const double start = processSeconds();
        QFile::copy(photos + QStringLiteral("/photo%1.jpg").arg(50 + k, 3, 10, QChar(u'0')), joining);
        joined = waitFor([&] { return !strip->Loading && drawn() == before + 1; }, 60000) && joined;
        changes.push_back(processSeconds() - start);
        double decode = 1e9;
        for (int i = 0; i < 3; ++i) {
            const double t = threadSeconds();
            thumbs::loadThumb(joining, strip->CellWidth, strip->CellHeight, 3, thumbs::iconFolder());
            decode = std::min(decode, threadSeconds() - t);
        }
        decodes.push_back(decode);
        idle(1000);
    }
    std::sort(changes.begin(), changes.end());
    std::sort(decodes.begin(), decodes.end());
    const double change = changes[2], decode = decodes[2];
    std::printf("strip-join-%d-photos %.1f ms, its thumbnail alone %.1f ms: %.2f x%s\n", kPhotos, change * 1e3,
                decode * 1e3, change / decode, joined ? "" : " (not taken in)");

    // Every file of a big folder renamed by another process.
    const QString big = work.filePath(QStringLiteral("big"));
    QDir().mkpath(big);
    QByteArray png;
    {
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(Qt::gray);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        img.save(&buffer, "PNG");
    }
    for (int i = 0; i < kSmall; ++i) {
        QFile f(big + QStringLiteral("/p%1.png").arg(i, 5, 10, QChar(u'0')));
        f.open(QIODevice::WriteOnly);
        f.write(png);
    }
    form.setFile1Path(big);
    waitFor([&] { return !strip->Loading && strip->File1.size() == kSmall; }, 60000);
    idle(2000);
    const int boxes = answers->boxes;
    const double before = processSeconds();
    QProcess::execute(QApplication::applicationFilePath(), {QStringLiteral("--rename"), big});
    const bool renamed = waitFor(
        [&] {
            return !strip->Loading && strip->File1.size() == kSmall && strip->File1.first().startsWith(u"r-") &&
                   form.File1->ListCount() == kSmall && form.File1->List(0).startsWith(u"r-");
        },
        60000);
    // Changes still on their way are taken in too.
    idle(3000);
    const double rename = processSeconds() - before;
    std::printf("strip-rename-%d-files %.1f ms%s, %d more boxes\n", kSmall, rename * 1e3,
                renamed ? "" : " (not taken in)", answers->boxes - boxes);
    form.close();
    return 0;
}
