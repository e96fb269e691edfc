#include "platform/codecs/MagickIo.h"

#include "platform/codecs/CodecError.h"

#include <Magick++.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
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
        // own processor time limit instead (see magickDecode).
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

const QString kFolderPrefix = QStringLiteral("vistrel-decode-");

// The folders of earlier processes whose process no longer runs: a program
// killed outright leaves its own behind.
void removeFoldersOfEndedProcesses(const QString &under)
{
    const QDir dir(under);
    const QStringList names =
        dir.entryList({kFolderPrefix + QStringLiteral("*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &name : names) {
        bool ok = false;
        const qint64 pid = name.mid(kFolderPrefix.size()).section(u'-', 0, 0).toLongLong(&ok);
        if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max() || pid == ::getpid())
            continue;
        const QFileInfo info(dir.filePath(name));
        if (info.isSymLink() || info.ownerId() != ::getuid())
            continue;
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            QDir(info.filePath()).removeRecursively();
    }
}

// The folder the decodes' temporary files go to, under the temporary folder,
// named after the process and removed with it.
QString temporaryBase()
{
    static const QString base = [] {
        removeFoldersOfEndedProcesses(QDir::tempPath());
        static QTemporaryDir dir(QDir::tempPath() + u'/' + kFolderPrefix + QString::number(::getpid()) +
                                 QStringLiteral("-XXXXXX"));
        return dir.isValid() ? dir.path() : QString();
    }();
    return base;
}

// The temporary file bytes the decodes running now may hold, shared out:
// a decode waits until its share is free.
class DiskShares
{
public:
    qint64 take(qint64 wanted)
    {
        const qint64 n = std::clamp<qint64>(wanted, 0, kDecodeDiskBytes);
        std::unique_lock lock(mutex_);
        freed_.wait(lock, [&] { return held_ + n <= kDecodeDiskBytes; });
        held_ += n;
        return n;
    }
    void give(qint64 n)
    {
        {
            std::lock_guard lock(mutex_);
            held_ -= n;
        }
        freed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable freed_;
    qint64 held_ = 0;
};

// Never destroyed: decodes still waiting for a share when the program ends
// (on threads it no longer waits for) must not hold up its exit.
DiskShares &diskShares()
{
    static DiskShares *shares = new DiskShares;
    return *shares;
}

using Clock = std::chrono::steady_clock;

// Processor time a process has used, in clock ticks; -1 when it cannot be
// read.
qint64 processorTicks(pid_t pid)
{
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[1024];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return -1;
    text[n] = 0;
    // The fields after the name: state is the 3rd, user and system time the
    // 14th and 15th.
    const char *p = std::strrchr(text, ')');
    if (!p)
        return -1;
    unsigned long long user = 0, system = 0;
    if (std::sscanf(p + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user, &system) != 2)
        return -1;
    return qint64(user + system);
}

// The wall-clock bound of a child: it is given up once it has used no
// processor time for `window` (it waits on something), however long it has
// run; processor time itself is bounded by the kernel.
struct Backstop {
    pid_t pid = -1;
    std::chrono::milliseconds window{0};
    Clock::time_point deadline = Clock::time_point::max();
    qint64 ticks = -1;
    bool gaveUp = false;

    void start(qint64 budgetMs)
    {
        window = std::chrono::milliseconds(std::max<qint64>(kDecodeBackstopMinimum, kDecodeBackstopFactor * budgetMs));
        deadline = Clock::now() + window;
        ticks = processorTicks(pid);
    }
    // True once the child has gone a whole window without progress.
    bool expired()
    {
        if (Clock::now() < deadline)
            return false;
        const qint64 now = processorTicks(pid);
        if (now > ticks) {
            ticks = now;
            deadline = Clock::now() + window;
            return false;
        }
        gaveUp = true;
        return true;
    }
};

// Reads or writes n bytes through the socket fd, while the backstop (if any)
// allows.
bool transfer(int fd, void *data, size_t n, bool reading, Backstop *backstop = nullptr)
{
    char *p = static_cast<char *>(data);
    while (n > 0) {
        if (backstop && backstop->expired())
            return false;
        pollfd pfd{fd, short(reading ? POLLIN : POLLOUT), 0};
        const int ready = ::poll(&pfd, 1, 1000);
        const ssize_t k = ready <= 0 ? 0 : reading ? ::read(fd, p, n) : ::send(fd, p, n, MSG_NOSIGNAL);
        if ((ready < 0 || k < 0) && errno == EINTR)
            continue;
        if (ready == 0)
            continue; // the backstop is checked above
        if (k <= 0)
            return false;
        p += k;
        n -= size_t(k);
    }
    return true;
}

// What the child sends: a refusal (its reason), the size its picture
// declares (before the decode), or the picture (its rows).
struct ChildHeader {
    enum Kind : int32_t { Refused, Declared, Picture };
    int32_t kind;
    int32_t width, height, alpha;
    int32_t messageBytes;
    int32_t unused;
    int64_t milliseconds; // of processor time the decode may take
    int64_t diskBytes;    // of temporary files it may want
};

int refuseFromChild(int fd, const QString &why)
{
    QByteArray text = why.toUtf8();
    ChildHeader h{ChildHeader::Refused, 0, 0, 0, int32_t(text.size()), 0, 0, 0};
    transfer(fd, &h, sizeof h, false);
    transfer(fd, text.data(), size_t(text.size()), false);
    return 0;
}

// Limits the process's processor time to `ms`: past it the kernel ends the
// process (SIGXCPU; with `last`, SIGKILL a second later, and the limit can no
// longer be raised).
void limitProcessorTime(qint64 ms, bool last)
{
    rlimit now{};
    ::getrlimit(RLIMIT_CPU, &now);
    rlim_t soft = rlim_t((ms + 999) / 1000), hard = last ? soft + 1 : now.rlim_max;
    if (now.rlim_max != RLIM_INFINITY) {
        soft = std::min(soft, now.rlim_max);
        hard = std::min(hard, now.rlim_max);
    }
    const rlimit limit{soft, hard};
    ::setrlimit(RLIMIT_CPU, &limit);
}

// The decode, in a child process of its own: the library's limits are set
// there from the declared picture, and its temporary files go to `folder`,
// up to the share the parent grants.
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
        const qint64 milliseconds = decodeMilliseconds(w * h);
        ChildHeader declared{ChildHeader::Declared, int32_t(w), int32_t(h), 0, 0, 0, milliseconds, int64_t(allowed)};
        int64_t disk = 0;
        if (!transfer(fd, &declared, sizeof declared, false) || !transfer(fd, &disk, sizeof disk, true))
            return 1;
        limitProcessorTime(milliseconds, true);
        SetMagickResourceLimit(AreaResource, allowed);
        SetMagickResourceLimit(MemoryResource, allowed);
        SetMagickResourceLimit(MapResource, allowed);
        SetMagickResourceLimit(DiskResource, MagickSizeType(std::max<int64_t>(disk, 0)));

        Magick::Image image;
        prepare(image);
        image.read(blob);
        const qint64 cols = qint64(image.columns()), rows = qint64(image.rows());
        if (cols <= 0 || rows <= 0 || cols > kMaxSide || rows > kMaxSide || cols * rows > kMaxPixels)
            return refuseFromChild(fd, QStringLiteral("Picture too large or empty"));
        image.colorSpace(Magick::sRGBColorspace);
        const bool alpha = image.matte();
        ChildHeader head{ChildHeader::Picture, int32_t(cols), int32_t(rows), alpha, 0, 0, 0, 0};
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

// A decoding child seen from the parent: its socket, and what it was granted.
struct Child {
    pid_t pid = -1;
    int socket = -1;
    qint64 granted = 0;
    Backstop backstop;
    int status = 0;

    // Ends the child, killed if it has not ended yet, and keeps how it
    // ended (a process that has begun to exit keeps its own status).
    void end()
    {
        if (socket >= 0)
            ::close(socket);
        socket = -1;
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            int st = 0;
            pid_t r;
            while ((r = ::waitpid(pid, &st, 0)) < 0 && errno == EINTR) {
            }
            status = r == pid ? st : 0;
            pid = -1;
        }
        if (granted) {
            diskShares().give(granted);
            granted = 0;
        }
    }
    // Ran out of time: its own budget (the kernel ended it) or the backstop.
    bool ranOutOfTime() const
    {
        return backstop.gaveUp ||
               (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL));
    }
};

// Ends the child after a failed read and says why.
void failed(Child &child, QString *error)
{
    child.end();
    setError(error, child.ranOutOfTime() ? QStringLiteral("Picture took too long to decode")
                                         : QStringLiteral("Damaged file"));
}

// The child's answer: its picture, or null with *error set.
QImage readChild(Child &child, QString *error)
{
    child.backstop.pid = child.pid;
    child.backstop.start(decodeMilliseconds(0));
    ChildHeader head{};
    if (!transfer(child.socket, &head, sizeof head, true, &child.backstop)) {
        failed(child, error);
        return {};
    }
    if (head.kind == ChildHeader::Declared) {
        int64_t disk = diskShares().take(head.diskBytes);
        child.granted = disk;
        if (!transfer(child.socket, &disk, sizeof disk, false)) {
            failed(child, error);
            return {};
        }
        child.backstop.start(std::clamp<qint64>(head.milliseconds, 0, decodeMilliseconds(kMaxPixels)));
        if (!transfer(child.socket, &head, sizeof head, true, &child.backstop)) {
            failed(child, error);
            return {};
        }
    }
    if (head.kind != ChildHeader::Picture) {
        QByteArray text(std::clamp(head.messageBytes, 0, 4096), '\0');
        transfer(child.socket, text.data(), size_t(text.size()), true, &child.backstop);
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
    if (!transfer(child.socket, out.bits(), size_t(out.sizeInBytes()), true, &child.backstop)) {
        failed(child, error);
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
    const QString base = temporaryBase();
    QByteArray folder = QFile::encodeName(base + QStringLiteral("/XXXXXX"));
    int ends[2];
    if (base.isEmpty() || !::mkdtemp(folder.data())) {
        setError(error, QStringLiteral("Cannot decode: no temporary folder"));
        return {};
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        QDir(QFile::decodeName(folder)).removeRecursively();
        setError(error, QStringLiteral("Cannot decode: no socket"));
        return {};
    }
    const pid_t parent = ::getpid();
    pid_t pid;
    {
        std::lock_guard lock(inProcess);
        [[maybe_unused]] const ForkGuard guard;
        pid = ::fork();
    }
    if (pid == 0) {
        // The child ends with the thread that forked it, which waits for it
        // here; a parent gone before this call is seen by its pid.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(1);
        ::close(ends[0]);
        for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGCHLD, SIGXCPU, SIGPIPE})
            ::signal(sig, SIG_DFL);
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        limitProcessorTime(decodeMilliseconds(0), false);
        ::_exit(decodeInChild(bytes, f, coder, folder, ends[1]));
    }
    ::close(ends[1]);
    Child child;
    child.pid = pid;
    child.socket = ends[0];
    QImage out;
    if (pid < 0) {
        child.end();
        setError(error, QStringLiteral("Cannot decode: no process"));
    } else {
        out = readChild(child, error);
        child.end(); // it has ended, or is killed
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
