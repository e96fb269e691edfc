#include "platform/codecs/MagickIo.h"

#include "platform/codecs/CodecError.h"
#include "platform/codecs/DecodeFolder.h"
#include "platform/codecs/DiskShares.h"
#include "platform/forms/Log.h"

#include <Magick++.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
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
        SetMagickResourceLimit(DiskResource, MagickSizeType(kDecodeDiskBytes));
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

qint64 magickDiskLimit()
{
    initMagick();
    return qint64(std::min<MagickCore::MagickSizeType>(MagickCore::GetMagickResourceLimit(MagickCore::DiskResource),
                                                       MagickCore::MagickSizeType(kDecodeDiskBytes)));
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

const QString kTooLong = QStringLiteral("Picture took too long to decode");
const QString kStopped = QStringLiteral("The decoder was stopped (out of memory, or by the system)");
const QString kDamaged = QStringLiteral("Damaged file");

bool outsideOurLimits(qint64 w, qint64 h)
{
    return w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || w * h > kMaxPixels;
}

// The whole seconds of processor time a limit of `ms` allows.
rlim_t processorSeconds(qint64 ms)
{
    return rlim_t((std::max<qint64>(ms, 0) + 999) / 1000);
}

// Limits the process's processor time to `ms`: past it the kernel ends the
// process (SIGXCPU; with `last`, SIGKILL a second later, and the limit can no
// longer be raised).
void limitProcessorTime(qint64 ms, bool last)
{
    rlimit now{};
    ::getrlimit(RLIMIT_CPU, &now);
    rlim_t soft = processorSeconds(ms), hard = last ? soft + 1 : now.rlim_max;
    if (now.rlim_max != RLIM_INFINITY) {
        soft = std::min(soft, now.rlim_max);
        hard = std::min(hard, now.rlim_max);
    }
    const rlimit limit{soft, hard};
    ::setrlimit(RLIMIT_CPU, &limit);
}

// Processor time a process of ours has used, in milliseconds, read from its
// processor-time clock: unlike /proc/<pid>/stat, it is there under a
// hidepid mount and in a PID namespace whose /proc is another's. -1 when it
// cannot be read (the process has been reaped).
qint64 processorMilliseconds(pid_t pid)
{
    clockid_t clock;
    timespec used{};
    if (::clock_getcpuclockid(pid, &clock) != 0 || ::clock_gettime(clock, &used) != 0)
        return -1;
    return qint64(used.tv_sec) * 1000 + used.tv_nsec / 1'000'000;
}

using Clock = std::chrono::steady_clock;

// The wall-clock bound of a child: it is given up once it has used no
// processor time for `window` (it waits on something), however long it has
// run; processor time itself is bounded by the kernel.
struct Backstop {
    pid_t pid = -1;
    std::chrono::milliseconds window{0};
    Clock::time_point deadline = Clock::time_point::max();
    qint64 used = -1;
    bool gaveUp = false;

    void start(qint64 budgetMs)
    {
        window = std::chrono::milliseconds(decodeBackstopMilliseconds(budgetMs));
        deadline = Clock::now() + window;
        used = processorMilliseconds(pid);
    }
    // True once the child has gone a whole window without progress.
    bool expired()
    {
        if (Clock::now() < deadline)
            return false;
        const qint64 now = processorMilliseconds(pid);
        if (now > used) {
            used = now;
            deadline = Clock::now() + window;
            return false;
        }
        gaveUp = true;
        return true;
    }
};

// Reads or writes n bytes through the socket fd, while the backstop (if any)
// allows, nothing is readable on `recallFd` (if any) and decodes are not
// given up.
bool transfer(int fd, void *data, size_t n, bool reading, Backstop *backstop = nullptr, int recallFd = -1)
{
    char *p = static_cast<char *>(data);
    while (n > 0) {
        if ((backstop && backstop->expired()) || decodesGivenUp())
            return false;
        pollfd pfd[2] = {{fd, short(reading ? POLLIN : POLLOUT), 0}, {recallFd, POLLIN, 0}};
        const int ready = ::poll(pfd, recallFd >= 0 ? 2 : 1, 50);
        if (ready > 0 && (pfd[1].revents & POLLIN))
            return false;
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

// What a decode's child and its parent say to each other over their socket,
// in this order:
//   child:  DeclaredSize       the size the picture declares, the processor
//                              time and the temporary file bytes it asks for
//   parent: DiskGrant          the temporary file bytes it may use
//   child:  PictureFollows     the size of the decoded picture, then its
//                              rows (32-bit, top row first)
// In place of either message of the child's it may send a Refusal, followed
// by its reason as UTF-8 text, and end.
enum class ChildSays : int32_t { DeclaredSize, PictureFollows, Refusal };

struct DeclaredSize {
    int32_t width, height;
    int64_t milliseconds; // of processor time the decode may take
    int64_t diskBytes;    // of temporary files it may want
};
struct DiskGrant {
    int64_t bytes;
};
struct PictureFollows {
    int32_t width, height;
    int32_t alpha;
};
struct Refusal {
    int32_t textBytes;
};

// The child's side.

bool say(int fd, ChildSays what, const void *body, size_t bytes)
{
    return transfer(fd, &what, sizeof what, false) && transfer(fd, const_cast<void *>(body), bytes, false);
}

int refuse(int fd, const QString &why)
{
    QByteArray text = why.toUtf8().left(4096);
    const Refusal refusal{int32_t(text.size())};
    if (say(fd, ChildSays::Refusal, &refusal, sizeof refusal))
        transfer(fd, text.data(), size_t(text.size()), false);
    return 0;
}

// A number of pixels for a message: in millions from a million on.
QString pixelCount(qint64 pixels)
{
    return pixels >= 1'000'000 ? QString::number(double(pixels) / 1e6, 'g', 4) + QStringLiteral(" million pixels")
                               : QString::number(pixels) + QStringLiteral(" pixels");
}

// The limit of the system's own picture library (its policy, below the
// limits we set: `asked` bytes, or kMaxSide) that the failure `what` of a
// picture of w x h (0 x 0 when unknown) shows it went past, in a message;
// empty when it passed none. Past its area or memory limit the library keeps
// the picture's pixels in temporary files, so those count only when the
// picture does not fit there either, or when memory was refused outright,
// and only where the decode's share of temporary files was all the library
// allows (`libraryDisk`), not less.
QString pastLibraryLimit(const char *what, qint64 w, qint64 h, qint64 asked, qint64 libraryDisk)
{
    using namespace MagickCore;
    const auto limit = [](ResourceType type) {
        return qint64(std::min<MagickSizeType>(GetMagickResourceLimit(type), MagickSizeType(kMaxPixels) << 8));
    };
    const qint64 width = limit(WidthResource), height = limit(HeightResource);
    const qint64 area = limit(AreaResource), memory = limit(MemoryResource), disk = limit(DiskResource);
    const qint64 cacheBytes = w * h * kCacheBytesPerPixel;
    const auto says = [what](ExceptionType type, const char *tag) {
        return std::strstr(what, GetLocaleExceptionMessage(type, tag)) != nullptr;
    };
    const bool sides = says(ImageError, "WidthOrHeightExceedsLimit") || w > width || h > height;
    const bool ownDisk = disk >= libraryDisk; // not a smaller share of ours
    QString named;
    if (sides && (width < kMaxSide || height < kMaxSide))
        named = width == height ? QStringLiteral("%1 pixels a side").arg(width)
                                : QStringLiteral("%1 pixels wide and %2 high").arg(width).arg(height);
    else if (ownDisk && cacheBytes > disk && area < asked && w * h > area)
        named = pixelCount(area);
    else if (ownDisk && memory < asked &&
             (says(ResourceLimitError, "MemoryAllocationFailed") || (cacheBytes > disk && cacheBytes > memory)))
        named = QStringLiteral("%1 MB of memory and %2 MB of temporary files").arg(memory >> 20).arg(disk >> 20);
    return named.isEmpty()
               ? QString()
               : QStringLiteral("Picture too large for the system's picture library (its limit: %1)").arg(named);
}

// Reads the picture of `bytes` (with `ping`, its size alone) into `image`,
// with the options set on it, from the bytes where they lie: a Magick::Blob
// would copy them first, which for a file of hundreds of megabytes takes
// seconds of the child's processor time before it has declared a size.
void readInPlace(Magick::Image &image, const QByteArray &bytes, bool ping)
{
    using namespace MagickCore;
    ExceptionInfo *exception = AcquireExceptionInfo();
    MagickCore::Image *read = (ping ? PingBlob : BlobToImage)(image.constImageInfo(), bytes.constData(),
                                                              size_t(bytes.size()), exception);
    if (read && read->next)
        DestroyImageList(SplitImageList(read));
    image.replaceImage(read);
    Magick::throwException(exception, true); // which destroys it when it throws
    DestroyExceptionInfo(exception);
}

// The decode, in a child process of its own: the library's limits are set
// there from the declared picture, and its temporary files go to `folder`,
// up to the share the parent grants.
int decodeInChild(const QByteArray &bytes, PictureFormat f, const char *coder, const QByteArray &folder, int fd)
{
    using namespace MagickCore;
    SetMagickResourceLimit(ThreadResource, 1);
    const qint64 libraryDisk = magickDiskLimit();
    ExceptionInfo *exception = AcquireExceptionInfo();
    SetImageRegistry(StringRegistryType, "temporary-path", folder.constData(), exception);
    DestroyExceptionInfo(exception);
    qint64 w = 0, h = 0;
    MagickSizeType allowed = 0;
    try {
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
        readInPlace(probe, bytes, true);
        w = qint64(probe.columns());
        h = qint64(probe.rows());
        if (outsideOurLimits(w, h))
            return refuse(fd, QStringLiteral("Picture too large or empty"));
        if (!holdsDeclaredSize(f, bytes.size(), w, h))
            return refuse(fd, QStringLiteral("Damaged file: too small for the picture it declares"));
        // Two pictures of the declared size, in memory or on disk: no more.
        allowed = MagickSizeType(std::max<qint64>(2 * w * h * kCacheBytesPerPixel, kDecodeDiskLeast));
        const DeclaredSize declared{int32_t(w), int32_t(h), magickDecodeMilliseconds(f, w, h, layerPixels(f, bytes)),
                                    int64_t(allowed)};
        DiskGrant grant{0};
        if (!say(fd, ChildSays::DeclaredSize, &declared, sizeof declared) ||
            !transfer(fd, &grant, sizeof grant, true))
            return 1;
        limitProcessorTime(declared.milliseconds, true);
        SetMagickResourceLimit(AreaResource, allowed);
        SetMagickResourceLimit(MemoryResource, allowed);
        SetMagickResourceLimit(MapResource, allowed);
        SetMagickResourceLimit(DiskResource, MagickSizeType(std::max<int64_t>(grant.bytes, 0)));

        Magick::Image image;
        prepare(image);
        readInPlace(image, bytes, false);
        const qint64 cols = qint64(image.columns()), rows = qint64(image.rows());
        if (outsideOurLimits(cols, rows))
            return refuse(fd, QStringLiteral("Picture too large or empty"));
        image.colorSpace(Magick::sRGBColorspace);
        const bool alpha = image.matte();
        const PictureFollows head{int32_t(cols), int32_t(rows), alpha};
        if (!say(fd, ChildSays::PictureFollows, &head, sizeof head))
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
        const QString tooLarge = pastLibraryLimit(e.what(), w, h, qint64(allowed), libraryDisk);
        return refuse(fd, tooLarge.isEmpty() ? QString::fromLocal8Bit(e.what()) : tooLarge);
    }
}

// The parent's side: a decoding child, its socket, its folder, and what it
// was granted. Its share yields where `yields`: recalled, the child is
// ended and the decode is to be tried again.
class DecodeChild final : public DiskShares::Holder
{
public:
    DecodeChild(pid_t pid, int socket, const QByteArray &folder, bool yields)
        : pid_(pid), socket_(socket), folder_(folder),
          recallFd_(yields ? ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK) : -1)
    {
        backstop_.pid = pid;
    }
    ~DecodeChild()
    {
        end(false);
        if (recallFd_ >= 0)
            ::close(recallFd_);
    }
    DecodeChild(const DecodeChild &) = delete;
    DecodeChild &operator=(const DecodeChild &) = delete;

    void recall() override
    {
        recalled_ = true;
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(recallFd_, &one, sizeof one);
    }
    // The share was recalled before the picture was whole.
    bool recalled() const { return recalled_; }

    // The child's picture, or null with *error set.
    QImage receivePicture(QString *error)
    {
        watch(decodeMilliseconds(0));
        ChildSays what{};
        if (!exchange(&what, sizeof what, true))
            return failed(error);
        if (what == ChildSays::DeclaredSize) {
            DeclaredSize declared{};
            if (!receive(declared))
                return failed(error);
            qCDebug(lcPlatform) << "decode:" << declared.width << "x" << declared.height << "declared";
            granted_ = DiskShares::ofDecodes().take(declared.diskBytes, holder());
            holdsShare_ = true;
            DiskGrant grant{granted_};
            if (!exchange(&grant, sizeof grant, false))
                return failed(error);
            const qint64 most = decodeMilliseconds(kMaxBudgetPixels, kOnDiskBudgetFactor);
            watch(std::clamp<qint64>(declared.milliseconds, 0, most));
            if (!exchange(&what, sizeof what, true))
                return failed(error);
            if (what == ChildSays::PictureFollows)
                return receiveRows(error);
        }
        if (what == ChildSays::Refusal)
            return receiveRefusal(error);
        return failed(error); // out of order
    }

    // Ends the child, killed if it has not ended yet (after a failure it is
    // first given a moment to end by itself, so that how it ended is its
    // own, unless its share was recalled), keeps how it ended, and removes
    // its files before its share goes back.
    void end(bool afterFailure)
    {
        if (socket_ >= 0)
            ::close(socket_);
        socket_ = -1;
        if (pid_ > 0) {
            pid_t r = reap(WNOHANG);
            for (int i = 0; r == 0 && afterFailure && !backstop_.gaveUp && !recalled_ && !decodesGivenUp() && i < 100; ++i) {
                ::usleep(10'000);
                r = reap(WNOHANG);
            }
            if (r == 0) {
                ::kill(pid_, SIGKILL);
                killedHere_ = true;
                r = reap(0);
            }
            if (r != pid_)
                status_ = 0;
            pid_ = -1;
        }
        if (!folder_.isEmpty())
            QDir(QFile::decodeName(folder_)).removeRecursively();
        folder_.clear();
        if (holdsShare_) {
            DiskShares::ofDecodes().give(granted_, holder());
            holdsShare_ = false;
        }
    }

private:
    DiskShares::Holder *holder() { return recallFd_ >= 0 ? this : nullptr; }

    template<typename Message>
    bool receive(Message &m)
    {
        return exchange(&m, sizeof m, true);
    }

    // Through the socket, while the backstop allows and the share is not
    // recalled.
    bool exchange(void *data, size_t n, bool reading)
    {
        return transfer(socket_, data, n, reading, &backstop_, recallFd_);
    }

    // The processor time the child may use now, and the backstop for it.
    void watch(qint64 milliseconds)
    {
        budgetMs_ = milliseconds;
        backstop_.start(milliseconds);
    }

    pid_t reap(int options)
    {
        pid_t r;
        while ((r = ::wait4(pid_, &status_, options, &usage_)) < 0 && errno == EINTR) {
        }
        return r;
    }

    QImage receiveRows(QString *error)
    {
        PictureFollows head{};
        if (!receive(head))
            return failed(error);
        const qint64 w = head.width, h = head.height;
        if (outsideOurLimits(w, h)) {
            setError(error, QStringLiteral("Picture too large or empty"));
            return {};
        }
        QImage out(int(w), int(h), head.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (out.isNull()) {
            setError(error, QStringLiteral("Out of memory"));
            return {};
        }
        if (!exchange(out.bits(), size_t(out.sizeInBytes()), true))
            return failed(error);
        return out;
    }

    QImage receiveRefusal(QString *error)
    {
        Refusal refusal{};
        QByteArray text;
        if (receive(refusal)) {
            text.resize(std::clamp(refusal.textBytes, 0, 4096));
            if (!exchange(text.data(), size_t(text.size()), true))
                text.clear();
        }
        setError(error, text.isEmpty() ? kDamaged : QString::fromUtf8(text));
        return {};
    }

    // Ends the child after a failed exchange and says why it failed.
    QImage failed(QString *error)
    {
        end(true);
        setError(error, whyItFailed());
        return {};
    }

    QString whyItFailed() const
    {
        if (backstop_.gaveUp)
            return kTooLong;
        if (!WIFSIGNALED(status_))
            return kDamaged;
        const int signal = WTERMSIG(status_);
        const qint64 usedMs = qint64(usage_.ru_utime.tv_sec + usage_.ru_stime.tv_sec) * 1000 +
                              (usage_.ru_utime.tv_usec + usage_.ru_stime.tv_usec) / 1000;
        // The kernel's end past the processor time limit: SIGXCPU, then
        // SIGKILL once the child has used a second more.
        if (signal == SIGXCPU || (signal == SIGKILL && !killedHere_ && usedMs >= qint64(processorSeconds(budgetMs_)) * 1000))
            return kTooLong;
        if ((signal == SIGKILL && !killedHere_) || signal == SIGTERM || signal == SIGINT || signal == SIGHUP)
            return kStopped;
        return kDamaged;
    }

    pid_t pid_;
    int socket_;
    QByteArray folder_;
    const int recallFd_;
    std::atomic<bool> recalled_{false};
    bool holdsShare_ = false;
    qint64 granted_ = 0;
    qint64 budgetMs_ = 0;
    Backstop backstop_;
    bool killedHere_ = false;
    int status_ = 0;
    rusage usage_{};
};

// True on the thread that runs the program's windows.
bool onInterfaceThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// One decode in a child process; *recalled when its share yielded to a
// decode that goes first before the picture was whole.
QImage decodeOnce(const QByteArray &bytes, PictureFormat f, const char *coder, bool yields, bool *recalled,
                  QString *error)
{
    QByteArray folder;
    // A decode folder removed just now is made again once.
    for (int attempt = 0; attempt < 2 && folder.isEmpty(); ++attempt) {
        const QString base = decodeFolder();
        folder = QFile::encodeName(base + QStringLiteral("/XXXXXX"));
        if (base.isEmpty() || !::mkdtemp(folder.data()))
            folder.clear();
    }
    if (folder.isEmpty()) {
        setError(error, QStringLiteral("Cannot decode: no temporary folder"));
        return {};
    }
    const pid_t parent = ::getpid();
    int ends[2];
    bool socketMade = false;
    pid_t pid = -1;
    {
        // No other decode forks from when the child's end is made until it
        // is closed here: a child that held it would keep the socket open
        // after this decode's child had ended.
        std::lock_guard lock(inProcess);
        socketMade = ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0;
        if (socketMade) {
            {
                [[maybe_unused]] const ForkGuard guard;
                pid = ::fork();
            }
            if (pid != 0)
                ::close(ends[1]);
        }
    }
    if (!socketMade) {
        QDir(QFile::decodeName(folder)).removeRecursively();
        setError(error, QStringLiteral("Cannot decode: no socket"));
        return {};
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
    if (pid < 0) {
        ::close(ends[0]);
        QDir(QFile::decodeName(folder)).removeRecursively();
        setError(error, QStringLiteral("Cannot decode: no process"));
        return {};
    }
    DecodeChild child(pid, ends[0], folder, yields);
    QImage out = child.receivePicture(error);
    *recalled = out.isNull() && child.recalled();
    return out;
}

} // namespace

qint64 magickDecodeMilliseconds(PictureFormat f, qint64 w, qint64 h, qint64 layers)
{
    initMagick();
    using namespace MagickCore;
    // Past the library's memory or area limit its pixel cache goes to
    // temporary files. A metafile is drawn, not decoded.
    const bool onDisk = w * h * kCacheBytesPerPixel > qint64(GetMagickResourceLimit(MemoryResource)) ||
                        w * h > qint64(GetMagickResourceLimit(AreaResource));
    const qint64 factor = f == PictureFormat::Wmf ? 1 : onDisk ? kOnDiskBudgetFactor : kDecodedBudgetFactor;
    return decodeMilliseconds(w * h + layers, factor);
}

QImage magickDecode(const QByteArray &bytes, PictureFormat f, QString *error)
{
    const char *coder = magickReadCoder(f);
    if (!coder || bytes.isEmpty()) {
        setError(error, QStringLiteral("Unsupported picture format"));
        return {};
    }
    initMagick();
    // The interface thread's decodes go first; the others start again when
    // they give their share to one.
    const bool yields = !onInterfaceThread();
    for (;;) {
        bool recalled = false;
        QString why;
        QImage out = decodeOnce(bytes, f, coder, yields, &recalled, &why);
        if (!recalled || decodesGivenUp()) {
            if (out.isNull())
                setError(error, why);
            return out;
        }
    }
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
