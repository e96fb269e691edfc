#include "viewer/thumbnails/ThumbLoader.h"

#include "platform/codecs/MagickIo.h"
#include "platform/codecs/PictureCodec.h"
#include "platform/codecs/PictureLimits.h"
#include "platform/forms/Numbers.h"
#include "platform/paths/ProgramFolder.h"
#include "platform/shell/PathText.h"
#include "platform/threads/Thread.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QCoreApplication>
#include <QHash>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace thumbs {

QSize fitInBox(int maxW, int maxH, int w, int h, int margin)
{
    double W = w, H = h;
    const double boxW = maxW - margin, boxH = maxH - margin;
    if (W > boxW) {
        H = forms::roundEven(boxW * H / W);
        W = boxW;
    }
    if (H > boxH) {
        W = forms::roundEven(boxH * W / H);
        H = boxH;
    }
    return QSize(int(W), int(H));
}

QString placeholderIcon(const QString &ext)
{
    // Plain constants: the readers look them up, and nothing here is
    // destroyed at the program's end.
    static constexpr struct {
        const char *ext, *icon;
    } icons[] = {
        {"rm", "rm.ico"},     {"swf", "flashbg.ico"}, {"html", "htmlbg.ico"}, {"htm", "htmlbg.ico"},
        {"mpeg", "mpeg.ico"}, {"mp3", "mp3.ico"},     {"avi", "avi.ico"},     {"asf", "asf.ico"},
        {"dat", "dat.ico"},   {"mid", "mid.ico"},     {"midi", "midi.ico"},   {"wm", "wm.ico"},
        {"wma", "wma.ico"},   {"wmv", "wmv.ico"},     {"wav", "wav.ico"},     {"au", "au.ico"},
        {"asx", "asx.ico"},   {"vod", "vcddvdbg.ico"},
    };
    for (const auto &i : icons)
        if (ext == QLatin1StringView(i.ext))
            return QLatin1StringView(i.icon).toString();
    return {};
}

namespace {

constexpr QLatin1StringView kBigIcon("bigimage.ico");
constexpr QLatin1StringView kUnreadableIcon("badpic.ico");

// The bytes of a file, read in pieces; empty once decodes are given up.
QByteArray readBytes(QFile &file)
{
    constexpr qint64 kPiece = qint64(8) << 20;
    QByteArray bytes(file.size(), Qt::Uninitialized);
    qint64 at = 0;
    while (at < bytes.size()) {
        if (codecs::decodesGivenUp())
            return {};
        const qint64 n = file.read(bytes.data() + at, std::min(kPiece, bytes.size() - at));
        if (n <= 0)
            break;
        at += n;
    }
    bytes.truncate(at);
    return bytes;
}

// Compressed bytes handed to a decoder a piece at a time, which end for it
// once decodes are given up: a JPEG decode then ends at once (its decoder
// takes that for the end of the file). Not a QBuffer: the JPEG reader takes
// a buffer's bytes in one piece.
class StoppableBytes : public QIODevice {
public:
    explicit StoppableBytes(const QByteArray &bytes) : bytes_(bytes)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return bytes_.size(); }

protected:
    qint64 readData(char *data, qint64 max) override
    {
        if (codecs::decodesGivenUp())
            return -1;
        const qint64 n = std::clamp<qint64>(bytes_.size() - pos(), 0, max);
        std::memcpy(data, bytes_.constData() + pos(), size_t(n));
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const QByteArray &bytes_;
};

QImage shrink(const QImage &picture, QSize size)
{
    if (size.isEmpty())
        return {};
    QImage out = picture.size() == size
                     ? picture
                     : picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

enum class Outcome { Drawn, Big, Failed };

// Reads a picture file for a cell. JPEGs decode at a reduced size straight
// from the compressed data; the rest decode whole and are shrunk at once.
// Once decodes are given up, the file's read and its decode end early:
// Failed.
Outcome readForCell(const QString &path, bool bigCheck, int cellW, int cellH, int margin, Thumb &out)
{
    if (!codecs::isPlainFileOrMissing(path))
        return Outcome::Failed;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > codecs::kMaxFileBytes)
        return Outcome::Failed;
    const QByteArray bytes = readBytes(file);
    file.close();
    if (codecs::decodesGivenUp())
        return Outcome::Failed;
    const codecs::PictureFormat fromName = codecs::formatFromExtension(path);
    const auto tooBig = [&](QSize s) { return bigCheck && s.width() > kBigSide && s.height() > kBigSide; };

    if (codecs::chooseFormat(bytes, fromName) == codecs::PictureFormat::Jpeg) {
        StoppableBytes device(bytes);
        QImageReader reader(&device, "jpeg");
        reader.setAutoDetectImageFormat(false);
        reader.setAutoTransform(false);
        const QSize size = reader.size();
        if (!size.isValid() || size.width() > codecs::kMaxSide || size.height() > codecs::kMaxSide ||
            qint64(size.width()) * size.height() > codecs::kMaxPixels)
            return Outcome::Failed;
        if (tooBig(size))
            return Outcome::Big;
        const QSize fit = fitInBox(cellW, cellH, size.width(), size.height(), margin);
        out.width = size.width();
        out.height = size.height();
        if (fit.isEmpty())
            return Outcome::Drawn;
        if (fit != size)
            reader.setScaledSize(fit);
        QImage img;
        if (!reader.read(&img) || codecs::decodesGivenUp())
            return Outcome::Failed;
        out.picture = shrink(img, fit);
        return Outcome::Drawn;
    }
    if (bigCheck) {
        // A header that already gives both sides settles it without decoding.
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader header(&buffer);
        if (tooBig(header.size()))
            return Outcome::Big;
    }
    const QImage img = codecs::decodePicture(bytes, fromName);
    if (img.isNull() || codecs::decodesGivenUp())
        return Outcome::Failed;
    if (tooBig(img.size()))
        return Outcome::Big;
    out.width = img.width();
    out.height = img.height();
    out.picture = shrink(img, fitInBox(cellW, cellH, img.width(), img.height(), margin));
    return Outcome::Drawn;
}

Thumb loadIcon(const QString &icons, const QString &name, int cellW, int cellH, int margin)
{
    Thumb t;
    const QImage icon = codecs::readPictureFile(icons + u'/' + name);
    if (icon.isNull())
        return t;
    t.width = icon.width();
    t.height = icon.height();
    t.picture = shrink(icon, fitInBox(cellW, cellH, icon.width(), icon.height(), margin));
    return t;
}

} // namespace

QString iconFolder()
{
    return QFileInfo(paths::assetPath(QStringLiteral("Images/") + kBigIcon)).path();
}

Thumb loadThumb(const QString &fullPath, int cellW, int cellH, int margin, const QString &icons)
{
    const QString ext = shell::GetExtension(fullPath);
    QString icon = placeholderIcon(ext);
    const bool platformLoader = ext == u"bmp" || ext == u"jpg" || ext == u"gif";
    if (icon.isEmpty() && (ext == u"jpg" || ext == u"gif") && QFileInfo(fullPath).size() > kBigFileBytes)
        icon = kBigIcon;
    if (!icon.isEmpty())
        return loadIcon(icons, icon, cellW, cellH, margin);

    Thumb t;
    switch (readForCell(fullPath, !platformLoader, cellW, cellH, margin, t)) {
    case Outcome::Drawn: return t;
    case Outcome::Big: return loadIcon(icons, kBigIcon, cellW, cellH, margin);
    case Outcome::Failed: break;
    }
    if (codecs::decodesGivenUp())
        return {};
    t = loadIcon(icons, kUnreadableIcon, cellW, cellH, margin);
    t.unreadable = true;
    return t;
}

// ---- Reading on the program's reader threads -----------------------------------

// Every hand-over between the lists and the readers goes through the pool's
// mutex: a reader takes a job (its own copy of key and path) under it, reads
// without it, and puts the thumbnail back under it.
struct ThumbLoader::State {
    int cellW = 0, cellH = 0, margin = 0;
    QString icons; // read once here: readers never resolve the program folder
    std::function<void()> arrived;
    bool told = false; // arrived() was called and the list has not taken since
    bool cancelled = false;
    std::deque<Job> wanted;
    QHash<QString, int> wantedCount; // a key twice: two names of one file
    QHash<QString, int> reading;
    QHash<QString, Thumb> done;
};

namespace {

using State = ThumbLoader::State;

// The reader threads, one a core, shared by every list: started at the
// first files wanted, they wait for more until the program ends, where
// stopReaders() stops and joins them. The pool itself is never destroyed.
struct Pool {
    std::mutex mutex;
    std::condition_variable wake; // a job may be startable, a read ended, or a reader returned
    std::vector<std::shared_ptr<State>> loaders;
    std::vector<threads::Thread> readers; // started and joined on the interface thread only
    std::vector<char> taken; // a reader was started on the slot and has not returned
    int live = 0;            // readers running on threads of their own
    int window = 2;   // jobs a list may have read ahead of the one it waits for
    bool counting = false;
    QHash<QString, int> reads;
    bool held = false;
    bool stopping = false; // the program ends: no reader starts a file
    bool hooked = false;   // stopReaders() runs as the application object goes
};

Pool &pool()
{
    static Pool *p = [] {
        auto *made = new Pool;
        const int cores = std::max(1, QThread::idealThreadCount());
        made->window = std::max(2, 2 * cores);
        made->readers.resize(size_t(cores));
        made->taken.resize(size_t(cores), 0);
        return made;
    }();
    return *p;
}

// The program ends: stopReaders() ran, or a termination signal gave the
// decodes up before the interface thread got to it. Nothing is read or kept.
bool stopped(const Pool &p)
{
    return p.stopping || codecs::decodesGivenUp();
}

// Nobody reads the job's file, nor has read it.
bool unstarted(const State &st, const ThumbLoader::Job &job)
{
    return !st.reading.contains(job.key) && !st.done.contains(job.key);
}

// The first unstarted job among the first `window` st wants; nullptr when
// there is none.
const ThumbLoader::Job *startable(const State &st, size_t window)
{
    for (size_t j = 0; j < std::min(window, st.wanted.size()); ++j)
        if (unstarted(st, st.wanted[j]))
            return &st.wanted[j];
    return nullptr;
}

// Marks a job as being read and counts it; under the mutex.
void begin(Pool &p, State &st, const QString &key, const QString &path)
{
    ++st.reading[key];
    if (p.counting)
        ++p.reads[path];
}

// Puts a read thumbnail back; under the mutex.
void finish(Pool &p, State &st, const QString &key, Thumb &&t, bool tell)
{
    if (--st.reading[key] <= 0)
        st.reading.remove(key);
    if (!stopped(p) && !st.cancelled && st.wantedCount.contains(key)) {
        st.done.insert(key, std::move(t));
        if (tell && !st.told && st.arrived) {
            st.told = true;
            st.arrived();
        }
    }
    p.wake.notify_all();
}

void readerLoop(size_t slot)
{
    Pool &p = pool();
    std::unique_lock lock(p.mutex);
    // Run on the caller (no thread could be had): the list reads by itself,
    // and the slot is free for a later start.
    if (threads::runningOnCaller()) {
        p.taken[slot] = 0;
        return;
    }
    if (stopped(p))
        return;
    // Reading ahead yields to the interface thread (and so to a close), as
    // do the decoding processes a reader starts.
    ::setpriority(PRIO_PROCESS, pid_t(::gettid()), 10);
    ++p.live;
    while (!stopped(p)) {
        std::shared_ptr<State> st;
        const ThumbLoader::Job *job = nullptr;
        for (const auto &s : p.loaders)
            if (!p.held && (job = startable(*s, size_t(p.window)))) {
                st = s;
                break;
            }
        if (!job) {
            p.wake.wait(lock);
            continue;
        }
        const QString key = job->key, path = job->path, icons = st->icons;
        const int cellW = st->cellW, cellH = st->cellH, margin = st->margin;
        begin(p, *st, key, path);
        lock.unlock();
        Thumb t = loadThumb(path, cellW, cellH, margin, icons);
        lock.lock();
        finish(p, *st, key, std::move(t), true);
    }
    --p.live;
    p.wake.notify_all();
}

// Starts the readers the pool lacks; not under the mutex (a reader that
// cannot have a thread of its own runs here, and returns at once).
void startReaders()
{
    Pool &p = pool();
    std::vector<size_t> free;
    {
        std::lock_guard lock(p.mutex);
        if (stopped(p))
            return;
        if (!p.hooked) {
            // Before the program's statics go, whoever ends it.
            qAddPostRoutine([] { ThumbLoader::stopReaders(-1); });
            p.hooked = true;
        }
        for (size_t i = 0; i < p.taken.size(); ++i)
            if (!p.taken[i]) {
                p.taken[i] = 1;
                free.push_back(i);
            }
    }
    for (size_t i : free)
        p.readers[i].start([i] { readerLoop(i); });
}

void unregister(Pool &p, const State *st)
{
    std::erase_if(p.loaders, [st](const std::shared_ptr<State> &s) { return s.get() == st; });
}

} // namespace

ThumbLoader::ThumbLoader(int cellW, int cellH, int margin, std::function<void()> arrived)
    : cellW_(cellW), cellH_(cellH), margin_(margin), state_(std::make_shared<State>())
{
    state_->cellW = cellW;
    state_->cellH = cellH;
    state_->margin = margin;
    state_->icons = iconFolder();
    state_->arrived = std::move(arrived);
}

ThumbLoader::~ThumbLoader()
{
    Pool &p = pool();
    std::lock_guard lock(p.mutex);
    state_->cancelled = true;
    state_->arrived = nullptr;
    state_->wanted.clear();
    state_->wantedCount.clear();
    state_->done.clear();
    unregister(p, state_.get());
    p.wake.notify_all();
}

void ThumbLoader::want(std::vector<Job> ordered)
{
    Pool &p = pool();
    const bool any = !ordered.empty();
    {
        std::lock_guard lock(p.mutex);
        State &st = *state_;
        st.wanted.assign(std::make_move_iterator(ordered.begin()), std::make_move_iterator(ordered.end()));
        st.wantedCount.clear();
        for (const Job &job : st.wanted)
            ++st.wantedCount[job.key];
        for (auto it = st.done.begin(); it != st.done.end();)
            it = st.wantedCount.contains(it.key()) ? std::next(it) : st.done.erase(it);
        unregister(p, &st);
        if (!st.wanted.empty())
            p.loaders.push_back(state_);
        p.wake.notify_all();
    }
    if (any)
        startReaders();
}

std::optional<Thumb> ThumbLoader::take(const QString &key)
{
    Pool &p = pool();
    std::lock_guard lock(p.mutex);
    State &st = *state_;
    st.told = false;
    const auto it = st.done.find(key);
    if (it == st.done.end())
        return std::nullopt;
    Thumb t = std::move(*it);
    st.done.erase(it);
    for (auto w = st.wanted.begin(); w != st.wanted.end(); ++w)
        if (w->key == key) {
            st.wanted.erase(w);
            break;
        }
    if (--st.wantedCount[key] <= 0)
        st.wantedCount.remove(key);
    if (st.wanted.empty())
        unregister(p, &st);
    p.wake.notify_all(); // the window moved on
    return t;
}

bool ThumbLoader::hasReaders() const
{
    Pool &p = pool();
    std::lock_guard lock(p.mutex);
    // Readers count from their start, before they first run: the list never
    // reads a file itself (a large one would hold the window) beside them.
    return std::any_of(p.taken.cbegin(), p.taken.cend(), [](char t) { return t != 0; });
}

bool ThumbLoader::readOneHere()
{
    Pool &p = pool();
    std::unique_lock lock(p.mutex);
    State &st = *state_;
    const Job *job = p.held || stopped(p) ? nullptr : startable(st, st.wanted.size());
    if (!job)
        return false;
    const QString key = job->key, path = job->path;
    begin(p, st, key, path);
    lock.unlock();
    Thumb t = loadThumb(path, st.cellW, st.cellH, st.margin, st.icons);
    lock.lock();
    finish(p, st, key, std::move(t), false);
    return true;
}

void ThumbLoader::countReads(bool on)
{
    Pool &p = pool();
    std::lock_guard lock(p.mutex);
    p.counting = on;
    p.reads.clear();
}

int ThumbLoader::reads(const QString &path)
{
    Pool &p = pool();
    std::lock_guard lock(p.mutex);
    return p.reads.value(path);
}

void ThumbLoader::holdReads(bool held)
{
    Pool &p = pool();
    std::lock_guard lock(p.mutex);
    p.held = held;
    p.wake.notify_all();
}

bool ThumbLoader::stopReaders(int ms)
{
    Pool &p = pool();
    std::unique_lock lock(p.mutex);
    p.stopping = true;
    codecs::giveUpDecodes();
    p.loaders.clear();
    p.wake.notify_all();
    const auto returned = [&] { return p.live == 0; };
    if (ms < 0)
        p.wake.wait(lock, returned);
    else if (!p.wake.wait_for(lock, std::chrono::milliseconds(ms), returned))
        return false;
    lock.unlock();
    for (threads::Thread &reader : p.readers)
        reader.join();
    return true;
}

} // namespace thumbs
