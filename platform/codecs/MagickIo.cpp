#include "platform/codecs/MagickIo.h"

#include "platform/codecs/CodecError.h"

#include <Magick++.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Set in the address sanitizer's build, whose programs hold its locks
// across fork() (cmake/AsanForkLocks.cpp); absent elsewhere.
extern "C" __attribute__((weak)) void vistrelBeforeFork();
extern "C" __attribute__((weak)) void vistrelAfterFork();

namespace codecs {

void initMagick()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Magick::InitializeMagick(nullptr);
        using namespace MagickCore;
        SetMagickResourceLimit(MemoryResource, 2048ull << 20);
        SetMagickResourceLimit(MapResource, 4096ull << 20);
        SetMagickResourceLimit(DiskResource, 4096ull << 20);
        SetMagickResourceLimit(AreaResource, MagickSizeType(kMaxPixels));
        SetMagickResourceLimit(WidthResource, MagickSizeType(kMaxSide));
        SetMagickResourceLimit(HeightResource, MagickSizeType(kMaxSide));
        SetMagickResourceLimit(ListLengthResource, 64);
        // No time resource: Magick counts it from the first decode of the
        // process and then ends the whole process, so a viewer open for a
        // few minutes would quit on its next picture. Each decode has its
        // own deadline instead (see magickDecode).
    });
}

const char *magickReadCoder(PictureFormat f)
{
    switch (f) {
    case PictureFormat::Bmp: return "BMP";
    case PictureFormat::Gif: return "GIF";
    case PictureFormat::Jpeg: return "JPEG";
    case PictureFormat::Png: return "PNG";
    case PictureFormat::Tga: return "TGA";
    case PictureFormat::Psd: return "PSD";
    case PictureFormat::Pcx: return "PCX";
    case PictureFormat::Pcd: return "PCD";
    case PictureFormat::Ico: return "ICO";
    case PictureFormat::Wmf: return "WMF";
    case PictureFormat::Webp: return "WEBP";
    case PictureFormat::Emf:
    case PictureFormat::Unknown: break;
    }
    return nullptr;
}

const char *magickWriteCoder(PictureFormat f)
{
    switch (f) {
    case PictureFormat::Gif: return "GIF";
    case PictureFormat::Tga: return "TGA";
    case PictureFormat::Png: return "PNG";
    default: break;
    }
    return nullptr;
}

namespace {

// Every use of Magick in this process holds this, so that a decode's child
// is never forked while another thread is inside the library.
std::mutex inProcess;

// Held across fork() where the program asks for it: both processes let go.
struct ForkGuard {
    ForkGuard()
    {
        if (vistrelBeforeFork)
            vistrelBeforeFork();
    }
    ~ForkGuard()
    {
        if (vistrelAfterFork)
            vistrelAfterFork();
    }
};

// Bytes a pixel takes in Magick's pixel cache (16-bit channels and the
// colour index of CMYK pictures).
constexpr qint64 kCacheBytesPerPixel = sizeof(MagickCore::PixelPacket) + sizeof(MagickCore::IndexPacket);

// The folder the decodes' temporary files go to, under the temporary folder,
// removed with the process.
QString temporaryBase()
{
    static const QTemporaryDir base(QDir::tempPath() + QStringLiteral("/vistrel-decode-XXXXXX"));
    return base.isValid() ? base.path() : QString();
}

using Clock = std::chrono::steady_clock;

// Reads or writes n bytes through fd by the deadline.
bool transfer(int fd, void *data, size_t n, bool reading, Clock::time_point deadline = Clock::time_point::max())
{
    char *p = static_cast<char *>(data);
    while (n > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd pfd{fd, short(reading ? POLLIN : POLLOUT), 0};
        const int ready = ::poll(&pfd, 1, int(std::min<long long>(left, 1000)));
        const ssize_t k = ready <= 0 ? 0 : reading ? ::read(fd, p, n) : ::write(fd, p, n);
        if ((ready < 0 || k < 0) && errno == EINTR)
            continue;
        if (ready == 0)
            continue; // the deadline is checked above
        if (k <= 0)
            return false;
        p += k;
        n -= size_t(k);
    }
    return true;
}

// What the child sends: a refusal (its reason) or a picture (its rows).
struct ChildHeader {
    int32_t ok;
    int32_t width, height, alpha;
    int32_t messageBytes;
};

int refuseFromChild(int fd, const QString &why)
{
    QByteArray text = why.toUtf8();
    ChildHeader h{0, 0, 0, 0, int32_t(text.size())};
    transfer(fd, &h, sizeof h, false);
    transfer(fd, text.data(), size_t(text.size()), false);
    return 0;
}

// The decode, in a child process of its own: the library's limits are set
// there from the declared picture, and its temporary files go to `folder`.
int decodeInChild(const QByteArray &bytes, PictureFormat f, const char *coder, const QByteArray &folder, int fd)
{
    using namespace MagickCore;
    SetMagickResourceLimit(ThreadResource, 1);
    ExceptionInfo *exception = AcquireExceptionInfo();
    SetImageRegistry(StringRegistryType, "temporary-path", folder.constData(), exception);
    DestroyExceptionInfo(exception);
    try {
        const Magick::Blob blob(bytes.constData(), size_t(bytes.size()));
        // A PhotoCD file holds its picture at several sizes; the base one
        // (768 x 512 in a standard file) is the third.
        const size_t frame = f == PictureFormat::Pcd ? 3 : 0;
        const auto prepare = [&](Magick::Image &im) {
            im.quiet(true);
            im.magick(coder);
            im.subImage(frame);
            im.subRange(1);
        };
        Magick::Image probe;
        prepare(probe);
        probe.ping(blob);
        const qint64 w = qint64(probe.columns()), h = qint64(probe.rows());
        if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || w * h > kMaxPixels)
            return refuseFromChild(fd, QStringLiteral("Picture too large or empty"));
        if (!holdsDeclaredSize(f, bytes.size(), w, h))
            return refuseFromChild(fd, QStringLiteral("Damaged file: too small for the picture it declares"));
        // Two pictures of the declared size, in memory or on disk: no more.
        const MagickSizeType allowed = MagickSizeType(std::max<qint64>(2 * w * h * kCacheBytesPerPixel, 16 << 20));
        SetMagickResourceLimit(AreaResource, allowed);
        SetMagickResourceLimit(MemoryResource, allowed);
        SetMagickResourceLimit(MapResource, allowed);
        SetMagickResourceLimit(DiskResource, allowed);

        Magick::Image image;
        prepare(image);
        image.read(blob);
        const qint64 cols = qint64(image.columns()), rows = qint64(image.rows());
        if (cols <= 0 || rows <= 0 || cols > kMaxSide || rows > kMaxSide || cols * rows > kMaxPixels)
            return refuseFromChild(fd, QStringLiteral("Picture too large or empty"));
        image.colorSpace(Magick::sRGBColorspace);
        const bool alpha = image.matte();
        ChildHeader head{1, int32_t(cols), int32_t(rows), alpha, 0};
        if (!transfer(fd, &head, sizeof head, false))
            return 1;
        // The rows go out a band at a time.
        const qint64 band = std::max<qint64>(1, (qint64(1) << 22) / cols);
        std::vector<uint32_t> buffer(size_t(band * cols));
        for (qint64 y = 0; y < rows; y += band) {
            const qint64 n = std::min(band, rows - y);
            image.write(0, ssize_t(y), size_t(cols), size_t(n), alpha ? "BGRA" : "BGRP", Magick::CharPixel,
                        buffer.data());
            if (!alpha)
                for (qint64 i = 0; i < n * cols; ++i)
                    buffer[size_t(i)] |= 0xFF000000u;
            if (!transfer(fd, buffer.data(), size_t(n * cols) * 4, false))
                return 1;
        }
        return 0;
    } catch (const std::exception &e) {
        return refuseFromChild(fd, QString::fromLocal8Bit(e.what()));
    }
}

// The child's answer, read by the deadline: its picture, or null with *error
// set.
QImage readChild(int fd, Clock::time_point deadline, QString *error)
{
    ChildHeader head{};
    if (!transfer(fd, &head, sizeof head, true, deadline)) {
        setError(error, Clock::now() >= deadline ? QStringLiteral("Picture took too long to decode")
                                                 : QStringLiteral("Damaged file"));
        return {};
    }
    if (!head.ok) {
        QByteArray text(std::clamp(head.messageBytes, 0, 4096), '\0');
        transfer(fd, text.data(), size_t(text.size()), true, deadline);
        setError(error, text.isEmpty() ? QStringLiteral("Damaged file") : QString::fromUtf8(text));
        return {};
    }
    const qint64 w = head.width, h = head.height;
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || w * h > kMaxPixels) {
        setError(error, QStringLiteral("Picture too large or empty"));
        return {};
    }
    QImage out(int(w), int(h), head.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (out.isNull()) {
        setError(error, QStringLiteral("Out of memory"));
        return {};
    }
    if (!transfer(fd, out.bits(), size_t(out.sizeInBytes()), true, deadline)) {
        setError(error, QStringLiteral("Picture took too long to decode"));
        return {};
    }
    return out;
}

} // namespace

QImage magickDecode(const QByteArray &bytes, PictureFormat f, QString *error)
{
    const char *coder = magickReadCoder(f);
    if (!coder || bytes.isEmpty()) {
        setError(error, QStringLiteral("Unsupported picture format"));
        return {};
    }
    initMagick();
    const auto deadline = Clock::now() + std::chrono::milliseconds(kDecodeMilliseconds);
    const QString base = temporaryBase();
    QByteArray folder = QFile::encodeName(base + QStringLiteral("/XXXXXX"));
    int fds[2];
    if (base.isEmpty() || !::mkdtemp(folder.data()) || ::pipe2(fds, O_CLOEXEC) != 0) {
        setError(error, QStringLiteral("Cannot decode: no temporary folder"));
        return {};
    }
    pid_t child;
    {
        std::lock_guard lock(inProcess);
        [[maybe_unused]] const ForkGuard guard;
        child = ::fork();
    }
    if (child == 0) {
        ::close(fds[0]);
        for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGCHLD})
            ::signal(sig, SIG_DFL);
        ::_exit(decodeInChild(bytes, f, coder, folder, fds[1]));
    }
    ::close(fds[1]);
    QImage out;
    if (child < 0)
        setError(error, QStringLiteral("Cannot decode: no process"));
    else
        out = readChild(fds[0], deadline, error);
    ::close(fds[0]);
    if (child > 0) {
        ::kill(child, SIGKILL); // gone already unless it ran out of time
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    QDir(QFile::decodeName(folder)).removeRecursively();
    return out;
}

QByteArray magickEncode(const QImage &source, PictureFormat f, QString *error)
{
    const char *coder = magickWriteCoder(f);
    if (!coder || source.isNull()) {
        setError(error, QStringLiteral("Unsupported picture format"));
        return {};
    }
    initMagick();
    const bool alpha = source.hasAlphaChannel();
    const QImage img = source.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    std::lock_guard lock(inProcess);
    try {
        Magick::Image image;
        image.quiet(true);
        image.read(size_t(img.width()), size_t(img.height()), alpha ? "BGRA" : "BGRP", Magick::CharPixel,
                   img.constBits());
        image.matte(alpha);
        if (!alpha)
            image.type(Magick::TrueColorType);
        // Without it the TGA writer stores the top row first yet marks the
        // rows bottom-up.
        image.orientation(Magick::TopLeftOrientation);
        image.magick(coder);
        Magick::Blob blob;
        image.write(&blob);
        return QByteArray(static_cast<const char *>(blob.data()), qsizetype(blob.length()));
    } catch (const std::exception &e) {
        setError(error, QString::fromLocal8Bit(e.what()));
    }
    return {};
}

} // namespace codecs
