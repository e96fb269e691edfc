#include "quickview/PicturePreload.h"

#include "platform/codecs/PictureFormat.h"
#include "platform/codecs/PictureLoader.h"

#include <QFile>

namespace tarvo {

PicturePreload::PicturePreload(const QString &path) : path_(path)
{
    if (path_.isEmpty())
        return;
    // Only JPEG files, which our own reader decodes: other formats go through
    // the toolkit's plugins, which are not to be loaded while the application
    // object is still being made.
    QFile f(path_);
    if (!f.open(QIODevice::ReadOnly)
        || codecs::formatFromContent(f.read(codecs::kSniffBytes)) != codecs::PictureFormat::Jpeg)
        return;
    // The worker gets its own copy of the path and hands the picture back
    // through the future.
    result_ = std::async(std::launch::async, [p = QString(path_)] { return codecs::loadBitmapPicture(p); });
}

PicturePreload::PicturePreload(const QString &path, std::function<gdi::StdPicture()> decode) : path_(path)
{
    result_ = std::async(std::launch::async, std::move(decode));
}

PicturePreload::~PicturePreload()
{
    if (result_.valid())
        result_.wait();
}

std::optional<gdi::StdPicture> PicturePreload::take(const QString &path)
{
    if (!result_.valid() || path != path_)
        return std::nullopt;
    return result_.get();
}

bool PicturePreload::busyWith(const QString &path) const
{
    return result_.valid() && path == path_ && result_.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

void PicturePreload::waitFor(std::chrono::milliseconds time) const
{
    if (result_.valid())
        result_.wait_for(time);
}

} // namespace tarvo
