// Ctrl+C on a picture at the area limit, and the viewer's end while the
// clipboard's saved copy of it is being written.
#include "tests/journeys/Journey.h"
#include "controls/qrxPicViewer.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/clipboard/PersistedCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

struct CopyCase {
    const char *name;
};

void PrintTo(const CopyCase &c, std::ostream *os) { *os << c.name; }

const CopyCase kCopyCases[] = {
    {"BesideIdleReaders"},
};

constexpr int kWidth = 16000, kHeight = 12000;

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
        // The browse panes shown, the strip holding the picture's folder.
        writeKeys({{"ass", "1"}, {"atob", photo}, {"ObcBrowse", "1"}, {"folderleft", "3000"}, {"bottom", "6000"}});
        ASSERT_TRUE(startViewer());
        ASSERT_TRUE(testsupport::waitFor([&] { return clientGeometry().width() > 0; }, kPatience));
    }
};

// Ctrl+C on a 16000 x 12000 picture: the window answers a second start's
// ping within the second such a start waits, from the key until the
// clipboard's saved copy is being written, and SIGTERM then ends the viewer
// with status 0, its settings written, the copy whole and readable and no
// temporary file beside it.
TEST_P(CopyJourney, ACopyAtTheAreaLimitLeavesTheWindowAnsweringAndEndsWritten)
{
    const CopyCase &c = GetParam();
    const QString shot = QStringLiteral("journey-copy-%1").arg(c.name);
    const QPoint pane = screenPoint([](Form1 &f) -> QWidget * { return f.PS1; });
    ASSERT_TRUE(waitForScreen(shot + "-shown.png", [&](const QImage &s) { return isRed(s.pixelColor(pane)); }));
    const qint64 pid = viewer.processId();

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
