// editor_bench: the filter editor as a user meets it, on a 6000 x 4000
// 24-bit picture, side by side with peers in one run. Each line prints
// "name ours peer ratio limit": times in milliseconds, memory in MB.
//   direct_code_28  Filters with Filter=28 until it ends, against bmptopnm
//                   reading temp.bmp + the same filter in the engine + the
//                   BMP write (limit 1.5)
//   window_shows    Filters until its window shows the picture, against
//                   bmptopnm + an empty Qt window's start (limit 1.5)
//   undo_step, redo_step  one step, against reading its snapshot (limit 2)
//   snapshot_bytes  a snapshot's size against the picture's pixel bytes (1)
//   peak_memory     the direct run's peak against the pixel memory (limit 3)
// Children of this program (--write-picture, --show-editor, --show-empty,
// --undo) do the parts that must run in a process of their own.
#include "engine/cDIB.h"
#include "engine/cDIBDither.h"
#include "engine/cDIBFilter.h"
#include "engine/cDIBPal.h"
#include "engine/cDIBSave.h"
#include "filters/editor/fMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

int W = 6000, H = 4000;

struct Run {
    double ms = -1;
    double maxrssMB = 0;
    int status = -1;
};

// Runs a program to its end; stdout to outFile (or /dev/null).
Run spawn(const std::vector<std::string> &args, const std::string &outFile = "/dev/null")
{
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Run r;
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0)
        return r;
    int status = 0;
    struct rusage ru {};
    wait4(pid, &status, 0, &ru);
    r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    r.maxrssMB = ru.ru_maxrss / 1024.0;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    posix_spawn_file_actions_destroy(&fa);
    return r;
}

double timeMs(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

// A smooth gradient with some texture, as the engine bench draws it.
void fillPicture(cDIB &dib)
{
    dib.Create(W, H, 0);
    uint32_t seed = 12345;
    uint8_t *bits = dib.DIBitsPtr();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            seed = seed * 1103515245u + 12345u;
            uint8_t *p = bits + (size_t(y) * W + x) * 4;
            p[0] = uint8_t((x * 255) / W);
            p[1] = uint8_t((y * 255) / H);
            p[2] = uint8_t(((x + y) & 0xFF) ^ ((seed >> 24) & 0x1F));
        }
}

void saveBmp(cDIB &dib, const QString &path)
{
    cDIBPal pal;
    cDIBDither dither;
    cDIBSave().Save_BMP(path, dib, pal, dither, 24);
}

void line(const char *name, double ours, double peer, double limit, const char *peerWhat)
{
    std::printf("%s %.1f %.1f %.3f %.2f %s%s\n", name, ours, peer, peer > 0 ? ours / peer : 0.0, limit, peerWhat,
                peer > 0 && ours / peer > limit + 1e-3 ? " OVER" : "");
    std::fflush(stdout);
}

// Waits until the window is shown and its first paint has run.
void waitShown(QWidget &w)
{
    while (!(w.windowHandle() && w.windowHandle()->isExposed()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
}

int child(int argc, char **argv)
{
    const std::string mode = argv[1];
    if (mode == "--write-picture" && argc > 2) {
        cDIB source;
        fillPicture(source);
        saveBmp(source, QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    QApplication app(argc, argv);
    if (mode == "--show-empty") {
        QWidget w;
        w.resize(800, 600);
        w.show();
        waitShown(w);
        std::_Exit(0);
    }
    fMain w;
    w.Load();
    if (mode == "--show-editor") {
        w.show();
        waitShown(w);
        std::_Exit(0);
    }
    // --undo: one filter, then an Undo and a Redo, against reading a snapshot.
    w.filterEngine()->Negative(w.canvas().DIB);
    const double undo = timeMs([&] { w.Undo(); });
    const double redo = timeMs([&] { w.Redo(); });
    const QString snap = w.undoFiles().fileName(1);
    const double read = timeMs([&] {
        QFile f(snap);
        f.open(QIODevice::ReadOnly);
        volatile qsizetype n = f.readAll().size();
        (void)n;
    });
    std::printf("%.3f %.3f %.3f %lld\n", undo, redo, read, static_cast<long long>(QFileInfo(snap).size()));
    std::fflush(stdout);
    std::_Exit(0);
}

} // namespace

int main(int argc, char **argv)
{
    if (const char *w = std::getenv("BENCH_WIDTH"))
        W = std::atoi(w);
    if (const char *h = std::getenv("BENCH_HEIGHT"))
        H = std::atoi(h);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && std::strncmp(argv[1], "--", 2) == 0)
        return child(argc, argv);

    int qargc = 1;
    QApplication app(qargc, argv);
    QTemporaryDir dir;
    const QString prog = dir.filePath("prog");
    QDir().mkpath(prog);
    QDir().mkpath(dir.filePath("tmp"));
    qputenv("VISTREL_PROGRAM_DIR", QFile::encodeName(prog));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
    qputenv("TMP", QFile::encodeName(dir.filePath("tmp")));
    const QString temp = prog + "/temp.bmp";
    const std::string filters = (QCoreApplication::applicationDirPath() + "/../bin/Filters").toStdString();
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    auto config = [&](const QByteArray &filterLine) {
        QFile c(prog + "/config.ini");
        c.open(QIODevice::WriteOnly | QIODevice::Truncate);
        c.write("[QX-FLOWPOST]\n" + filterLine + "WinState=0\n");
    };

    std::printf("# %dx%d 24-bit picture; name ours peer ratio limit peer-operation\n", W, H);
    // A spawned child starts with this process's peak memory as its own, so
    // this process holds no picture until the direct run has been measured.
    spawn({self, "--write-picture", temp.toStdString()});
    config("Filter=28\n");
    const Run direct = spawn({filters});
    if (direct.status != 0)
        std::printf("# Filters ended with status %d\n", direct.status);
    spawn({self, "--write-picture", temp.toStdString()});
    const QByteArray original = [&] {
        QFile f(temp);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    auto restore = [&] {
        QFile f(temp);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(original);
    };

    // Peers: reading temp.bmp, the filter alone, writing the BMP.
    const Run pnm = spawn({"bmptopnm", temp.toStdString()});
    cDIB work;
    fillPicture(work);
    cDIBFilter engine;
    const double filterMs = timeMs([&] { engine.Despeckle(work); });
    const double writeMs = timeMs([&] { saveBmp(work, dir.filePath("out.bmp")); });

    line("direct_code_28", direct.ms, pnm.ms + filterMs + writeMs, 1.5, "bmptopnm + engine Despeckle + BMP write");
    line("peak_memory", direct.maxrssMB, W * double(H) * 4 / (1024 * 1024), 3.0, "pixel memory");

    restore();
    config("");
    const Run shown = spawn({self, "--show-editor"});
    const Run empty = spawn({self, "--show-empty"});
    line("window_shows", shown.ms, pnm.ms + empty.ms, 1.5, "bmptopnm + empty Qt window");

    restore();
    config("");
    const QString out = dir.filePath("undo.txt");
    spawn({self, "--undo"}, out.toStdString());
    QFile f(out);
    f.open(QIODevice::ReadOnly);
    const QList<QByteArray> v = f.readAll().trimmed().split(' ');
    if (v.size() == 4) {
        line("undo_step", v[0].toDouble(), v[2].toDouble(), 2.0, "reading the snapshot file");
        line("redo_step", v[1].toDouble(), v[2].toDouble(), 2.0, "reading the snapshot file");
        line("snapshot_bytes", v[3].toDouble() / 1e6, W * double(H) * 3 / 1e6, 1.0, "pixel bytes (MB)");
    }
    return 0;
}
