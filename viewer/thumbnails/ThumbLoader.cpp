#include "viewer/thumbnails/ThumbLoader.h"

#include "platform/codecs/MagickIo.h"
#include "platform/codecs/PictureCodec.h"
#include "platform/forms/Numbers.h"
#include "platform/paths/ProgramFolder.h"
#include "platform/shell/PathText.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QThread>
#include <condition_variable>
#include <mutex>
#include <optional>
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
    static const QHash<QString, QString> icons = {
        {"rm", "rm.ico"},     {"swf", "flashbg.ico"}, {"html", "htmlbg.ico"}, {"htm", "htmlbg.ico"},
        {"mpeg", "mpeg.ico"}, {"mp3", "mp3.ico"},     {"avi", "avi.ico"},     {"asf", "asf.ico"},
        {"dat", "dat.ico"},   {"mid", "mid.ico"},     {"midi", "midi.ico"},   {"wm", "wm.ico"},
        {"wma", "wma.ico"},   {"wmv", "wmv.ico"},     {"wav", "wav.ico"},     {"au", "au.ico"},
        {"asx", "asx.ico"},   {"vod", "vcddvdbg.ico"},
    };
    return icons.value(ext);
}

namespace {

const QString kBigIcon = QStringLiteral("bigimage.ico");
const QString kUnreadableIcon = QStringLiteral("badpic.ico");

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
Outcome readForCell(const QString &path, bool bigCheck, int cellW, int cellH, int margin, Thumb &out)
{
    if (!codecs::isPlainFileOrMissing(path))
        return Outcome::Failed;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > codecs::kMaxFileBytes)
        return Outcome::Failed;
    const QByteArray bytes = file.readAll();
    file.close();
    const codecs::PictureFormat fromName = codecs::formatFromExtension(path);
    const auto tooBig = [&](QSize s) { return bigCheck && s.width() > kBigSide && s.height() > kBigSide; };

    if (codecs::chooseFormat(bytes, fromName) == codecs::PictureFormat::Jpeg) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "jpeg");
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
        if (!reader.read(&img))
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
    if (img.isNull())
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
    t = loadIcon(icons, kUnreadableIcon, cellW, cellH, margin);
    t.unreadable = true;
    return t;
}

// ---- Reading ahead ---------------------------------------------------------

// Every hand-over between the build and the readers goes through `mutex`:
// a reader takes its file's index and path (its own copy, read with at())
// under it, reads without it, and puts the result back under it.
struct ThumbLoader::State {
    std::mutex mutex;
    std::condition_variable changed;
    QStringList paths;
    QString icons; // read once here: readers never resolve the program folder
    int cellW = 0, cellH = 0, margin = 0;
    std::vector<std::optional<Thumb>> done;
    int next = 0;    // first file not yet started
    int taken = 0;   // files handed out
    bool cancelled = false;
    int window = 2;  // files read ahead of the one drawn
};

ThumbLoader::ThumbLoader(const QStringList &fullPaths, int cellW, int cellH, int margin)
    : state_(std::make_shared<State>())
{
    state_->paths = fullPaths;
    state_->icons = iconFolder();
    state_->cellW = cellW;
    state_->cellH = cellH;
    state_->margin = margin;
    state_->done.resize(size_t(fullPaths.size()));
    const int cores = std::max(1, QThread::idealThreadCount());
    state_->window = std::max(2, 2 * cores);
    const int readers = std::min<qsizetype>(cores, fullPaths.size());
    readers_.reserve(size_t(readers));
    for (int i = 0; i < readers; ++i)
        readers_.emplace_back([st = state_] { read(*st); });
}

ThumbLoader::~ThumbLoader()
{
    {
        std::lock_guard lock(state_->mutex);
        state_->cancelled = true;
    }
    state_->changed.notify_all();
    readers_.clear();
}

void ThumbLoader::read(State &st)
{
    std::unique_lock lock(st.mutex);
    const auto startable = [&] { return st.next < st.paths.size() && st.next < st.taken + st.window; };
    for (;;) {
        // A reader that got no thread of its own reads ahead what it may now
        // and leaves the rest to take().
        if (threads::runningOnCaller() && !startable())
            return;
        st.changed.wait(lock, [&] { return st.cancelled || startable(); });
        if (st.cancelled)
            return;
        const int i = st.next++;
        const QString path = st.paths.at(i);
        const int cellW = st.cellW, cellH = st.cellH, margin = st.margin;
        const QString icons = st.icons;
        lock.unlock();
        Thumb t = loadThumb(path, cellW, cellH, margin, icons);
        lock.lock();
        st.done[size_t(i)] = std::move(t);
        st.changed.notify_all();
    }
}

Thumb ThumbLoader::take(int index)
{
    std::unique_lock lock(state_->mutex);
    if (index < 0 || index >= state_->paths.size())
        return {};
    state_->taken = std::max(state_->taken, index + 1);
    state_->changed.notify_all();
    if (index >= state_->next) { // skipped ahead (or no reader): read it here
        const QString path = state_->paths.at(index);
        lock.unlock();
        return loadThumb(path, state_->cellW, state_->cellH, state_->margin, state_->icons);
    }
    state_->changed.wait(lock, [&] { return state_->done[size_t(index)].has_value(); });
    Thumb t = std::move(*state_->done[size_t(index)]);
    state_->done[size_t(index)].reset();
    return t;
}

} // namespace thumbs
