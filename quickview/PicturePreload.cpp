#include "quickview/PicturePreload.h"

#include "platform/codecs/PictureLoader.h"

namespace tarvo {

PicturePreload::PicturePreload(const QString &path) : path_(path)
{
    if (path_.isEmpty())
        return;
    // The worker gets its own copy of the path and hands the picture back
    // through the future.
    result_ = std::async(std::launch::async, [p = QString(path_)] { return codecs::loadBitmapPicture(p); });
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

} // namespace tarvo
