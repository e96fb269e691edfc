// Ctrl+C on a picture at the area limit, and the viewer's end while the
// clipboard's saved copy of it is being written.
#include "tests/journeys/Journey.h"
#include "tests/platform/codecs/CodecFixtures.h"
#include "controls/qrxPicViewer.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/clipboard/PersistedCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

#include <sched.h>
#include <unistd.h>

namespace {

struct CopyCase {
    const char *name;
    int longPictures; // pictures copied into the folder that hold the strip's readers in their decodes
};

void PrintTo(const CopyCase &c, std::ostream *os) { *os << c.name; }

const CopyCase kCopyCases[] = {
    {"BesideIdleReaders", 0},
    // The viewer then ends without its exit's destructors.
    {"BesideReadersInDecodesTheyCannotLeave", 6},
};

constexpr int kWidth = 16000, kHeight = 12000;

// The processor time, in seconds, that the threads of a process at the strip
// readers' lower priority have used.
double readersTime(qint64 pid)
{
    qint64 ticks = 0;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tasks + u'/' + tid + QStringLiteral("/stat"));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stat = f.readAll();
        // From the state on: the user and system times are the 12th and
        // 13th fields, the nice value the 17th.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 16 && fields[16].toInt() == 10)
            ticks += fields[11].toLongLong() + fields[12].toLongLong();
    }
    return double(ticks) / double(::sysconf(_SC_CLK_TCK));
}

} // namespace

class CopyJourney : public Journey, public ::testing::WithParamInterface<CopyCase> {
protected:
    QString pics, photo;

    void SetUp() override
    {
        Journey::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Red, with a blue band along the bottom.
        pics = folder->root() + "/pics";
        QDir().mkpath(pics);
        photo = pics + "/big.jpg";
        {
            QImage img(kWidth, kHeight, QImage::Format_RGB32);
            img.fill(Qt::red);
            for (int y = kHeight - 1000; y < kHeight; ++y)
                std::fill_n(reinterpret_cast<QRgb *>(img.scanLine(y)), kWidth, qRgb(0, 0, 255));
            ASSERT_TRUE(img.save(photo, "JPEG", 90));
        }
        // The browse panes shown where a first start puts them, the strip
        // holding the picture's folder.
        writeKeys({{"ass", "1"}, {"atob", photo}, {"ObcBrowse", "1"}, {"folderleft", "3600"}, {"bottom", "5700"}});
        if (GetParam().longPictures > 0) {
            // Two readers, each holding a long picture's pixels, however
            // many processors the machine has.
            viewer.setChildProcessModifier([] {
                cpu_set_t all, two;
                CPU_ZERO(&two);
                if (::sched_getaffinity(0, sizeof all, &all) != 0)
                    return;
                for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < 2; ++cpu)
                    if (CPU_ISSET(cpu, &all)) {
                        CPU_SET(cpu, &two);
                        ++kept;
                    }
                ::sched_setaffinity(0, sizeof two, &two);
            });
        }
        ASSERT_TRUE(startViewer());
        ASSERT_TRUE(testsupport::waitFor([&] { return clientGeometry().width() > 0; }, kPatience));
    }
};

// Ctrl+C on a 16000 x 12000 picture: the window answers a second start's
// ping within the second such a start waits, from the key until the
// clipboard's saved copy is being written, and SIGTERM then ends the viewer
// with status 0, its settings written, the copy whole and readable and no
// temporary file beside it; also when strip readers are in decodes they
// cannot leave, so that the viewer ends without its exit's destructors.
TEST_P(CopyJourney, ACopyAtTheAreaLimitLeavesTheWindowAnsweringAndEndsWritten)
{
    const CopyCase &c = GetParam();
    const QString shot = QStringLiteral("journey-copy-%1").arg(c.name);
    const QPoint pane = screenPoint([](Form1 &f) -> QWidget * { return f.PS1; });
    ASSERT_TRUE(waitForScreen(shot + "-shown.png", [&](const QImage &s) { return isRed(s.pixelColor(pane)); }));
    const qint64 pid = viewer.processId();

    if (c.longPictures > 0) {
        // Long pictures join the strip: each holds a reader in Qt's decoder
        // for seconds. Written beside, then moved in whole.
        const QByteArray slow = fixtures::oneColourPng(65000, 1999, qRgb(0, 160, 0));
        const double before = readersTime(pid);
        for (int i = 0; i < c.longPictures; ++i) {
            const QString name = QStringLiteral("long%1.png").arg(i);
            ASSERT_TRUE(testsupport::writeFile(folder->root() + "/" + name, slow));
            ASSERT_TRUE(QFile::rename(folder->root() + "/" + name, pics + "/" + name));
        }
        ASSERT_TRUE(testsupport::waitFor([&] { return readersTime(pid) - before > 0.5; }, kPatience))
            << "the strip's readers never decoded the long pictures";
    }

    const QString copy = clipboard::persistedFile();
    const QString copies = QFileInfo(copy).path();
    const auto filesThere = [&] { return QDir(copies).entryList(QDir::Files | QDir::Hidden); };
    // The viewer holds a file open in the copy's folder while it writes the
    // copy (its temporary file may have no name there yet).
    const auto writing = [&] {
        std::error_code e;
        const std::string fds = QStringLiteral("/proc/%1/fd").arg(pid).toStdString();
        for (const auto &fd : std::filesystem::directory_iterator(fds, e))
            if (QString::fromStdString(std::filesystem::read_symlink(fd.path(), e).string()).startsWith(copies + u'/'))
                return true;
        return false;
    };
    click(pane);
    restAt(pane);
    keys({"ctrl+c"});
    int pings = 0;
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            EXPECT_TRUE(dde::isRunning(QStringLiteral("Zq1"), QStringLiteral("FormDDE"), Form1::kLinkTimeoutMs))
                << "ping " << pings << " after Ctrl+C";
            ++pings;
            return writing() || !filesThere().isEmpty();
        },
        kPatience))
        << "no copy was written";

    ::kill(static_cast<pid_t>(pid), SIGTERM);
    ASSERT_TRUE(viewer.waitForFinished(kPatience));
    EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(viewer.exitCode(), 0);
    for (const char *k : {"thumW", "folderbrowser", "bottombrowser", "thumSp"})
        EXPECT_NE(key(k), "ERROR") << k << ": the settings were not written";
    EXPECT_EQ(filesThere().join(", ").toStdString(), "clipboard.bmp")
        << "the copy is missing, or a temporary file is left";
    EXPECT_EQ(QFileInfo(copy).size(), 54 + qint64(kWidth) * kHeight * 4);
    const std::optional<QImage> back = clipboard::PersistedCopy::read(copy);
    ASSERT_TRUE(back.has_value()) << "the copy cannot be read";
    ASSERT_EQ(back->size(), QSize(kWidth, kHeight));
    EXPECT_TRUE(isRed(back->pixelColor(0, 0)));
    EXPECT_TRUE(isRed(back->pixelColor(kWidth / 2, kHeight / 2)));
    EXPECT_TRUE(isBlue(back->pixelColor(kWidth - 1, kHeight - 1)));
}

INSTANTIATE_TEST_SUITE_P(Ends, CopyJourney, ::testing::ValuesIn(kCopyCases),
                         [](const ::testing::TestParamInfo<CopyCase> &info) { return std::string(info.param.name); });
