// The thumbnail list's properties, presets and their persistence.
#include "ThumbNailList.h"

#include "ThumbPage.h"
#include "forms/Error.h"
#include "forms/SystemColors.h"

#include <QLabel>

namespace {

const QString kPath = QStringLiteral("Path");

} // namespace

void ThumbNailList::rebuildInDesign()
{
    if (!userMode_)
        Makegallery();
}

#define SIMPLE_SETTER(Name, member, Type, after)                                                                  \
    void ThumbNailList::set##Name(Type v)                                                                          \
    {                                                                                                              \
        member = v;                                                                                                \
        markChanged(QStringLiteral(#Name));                                                                        \
        after;                                                                                                     \
    }

void ThumbNailList::setThumbPage_FrameColor(uint32_t v)
{
    frameColor_ = v;
    paintBack(ThumbOuterFrame, v);
    paintBack(ThumbInnerframe, v);
    markChanged(QStringLiteral("ThumbPage_FrameColor"));
    rebuildInDesign();
}

void ThumbNailList::setThumbPageColor(uint32_t v)
{
    pageColor_ = v;
    ThumbPage_[0]->setBackColor(v);
    markChanged(QStringLiteral("ThumbPageColor"));
    rebuildInDesign();
}

SIMPLE_SETTER(ThumbNailColor, thumbColor_, uint32_t, rebuildInDesign())
SIMPLE_SETTER(ThumbNailSelectColor, selectColor_, uint32_t, rebuildInDesign())
SIMPLE_SETTER(ThumbNailBorderColor, borderColor_, uint32_t, rebuildInDesign())

void ThumbNailList::setInfoBackColor(uint32_t v)
{
    infoBack_ = v;
    paintBack(LbInfo, v);
    markChanged(QStringLiteral("InfoBackColor"));
}

void ThumbNailList::setInfoForeColor(uint32_t v)
{
    infoFore_ = v;
    QPalette p = LbInfo->palette();
    p.setColor(QPalette::WindowText, forms::toQColor(v));
    LbInfo->setPalette(p);
    markChanged(QStringLiteral("InfoForeColor"));
}

SIMPLE_SETTER(CompressToJPG, compressToJpg_, bool, )
SIMPLE_SETTER(Compress_NO_GIF, compressNoGif_, bool, )

bool ThumbNailList::InfobarVisible() const
{
    return !LbInfo->isHidden();
}

void ThumbNailList::setInfobarVisible(bool v)
{
    LbInfo->setVisible(v);
    markChanged(QStringLiteral("InfobarVisible"));
    Layout();
}

SIMPLE_SETTER(PrintResolution, printResolution_, int, )
SIMPLE_SETTER(ThumbNailSize, thumbSize_, int, rebuildInDesign())

void ThumbNailList::setPrint_NrThumbCols(int v)
{
    if (v < INT16_MIN || v > INT16_MAX)
        forms::raiseOverflow(QStringLiteral("ThumbNailList"));
    printCols_ = v;
    markChanged(QStringLiteral("Print_NrThumbCols"));
    if (Loading)
        StopLoading = true;
}

void ThumbNailList::setPrint_Zoomfactor(int v)
{
    if (v < 10 || v > 200)
        return;
    printZoom_ = v;
    markChanged(QStringLiteral("Print_Zoomfactor"));
    if (!userMode_) {
        if (Loading)
            StopLoading = true;
        PrintPreview();
    }
}

SIMPLE_SETTER(Html_ThumbnailBorderThicknes, htmlBorder_, int, )
SIMPLE_SETTER(Html_ThumbnailSize, htmlSize_, int, )
SIMPLE_SETTER(Html_ThumbnailBorderColor, htmlBorderColor_, uint32_t, )
SIMPLE_SETTER(Html_PageBackcolor, htmlBack_, uint32_t, )
SIMPLE_SETTER(Html_PageForecolor, htmlFore_, uint32_t, )
SIMPLE_SETTER(Html_PageLineColor, htmlLine_, uint32_t, )
SIMPLE_SETTER(Html_PageLinkColor, htmlLink_, uint32_t, )
SIMPLE_SETTER(Html_PageLinkHoverForeColor, htmlHoverFore_, uint32_t, )
SIMPLE_SETTER(Html_PageLinkHoverBackColor, htmlHoverBack_, uint32_t, )
SIMPLE_SETTER(Html_PageFotoframeBackColor, htmlFrameBack_, uint32_t, )
SIMPLE_SETTER(Html_PageFotoframeBorderColor, htmlFrameBorder_, uint32_t, )
SIMPLE_SETTER(Html_PageFotoLinkstyle, htmlLinkStyle_, int, )
SIMPLE_SETTER(Html_PageColorPresets, htmlPresets_, int, )
SIMPLE_SETTER(Language, language_, int, )
SIMPLE_SETTER(AutoUpdateOnPathchange, autoUpdate_, bool, )
SIMPLE_SETTER(FloodFillColor, floodColor_, uint32_t, rebuildInDesign())
SIMPLE_SETTER(MaxThumbnailpages, maxPages_, int, )
SIMPLE_SETTER(ThumbnailExtraWidth, extraWidth_, int, rebuildInDesign())
SIMPLE_SETTER(ThumbnailExtraHeight, extraHeight_, int, rebuildInDesign())

#undef SIMPLE_SETTER

void ThumbNailList::setThumbPageColorPresets(int v)
{
    pagePresets_ = v;
    applyThumbPageColorPreset(v);
    markChanged(QStringLiteral("ThumbPageColorPresets"));
}

void ThumbNailList::applyThumbPageColorPreset(int preset)
{
    struct Row { uint32_t page, frame, thumb, border, select; };
    static const Row rows[] = {
        {0x404040, 0x000000, 0x000000, 0x3A4228, 0x00FFFF}, {0x353535, 0x000000, 0x575757, 0x999999, 0x00FF00},
        {0x808080, 0x404040, 0xC0C0C0, 0x404040, 0x00FF00}, {0xC0C0C0, 0x515151, 0xE0E0E0, 0xFFFFFF, 0x0000FF},
        {0xE0E0E0, 0x515151, 0xFFFFFF, 0xC0C0C0, 0x0000FF}, {0xFFFFFF, 0x515151, 0xE0E0E0, 0xC0C0C0, 0x0000FF},
    };
    if (preset >= 1 && preset <= 6) {
        const Row &r = rows[preset - 1];
        pageColor_ = r.page;
        frameColor_ = r.frame;
        thumbColor_ = r.thumb;
        borderColor_ = r.border;
        selectColor_ = r.select;
    }
    if (preset > 0 && !userMode_)
        Makegallery();
}

// ---- Persistence -----------------------------------------------------------------

void ThumbNailList::InitProperties()
{
    frameColor_ = 0;
    thumbColor_ = 0;
    pageColor_ = 0;
    selectColor_ = 0x00FF00;
    borderColor_ = 0;
    compressToJpg_ = false;
    compressNoGif_ = false;
    printResolution_ = 200;
    thumbSize_ = 60;
    printCols_ = 5;
    printZoom_ = 100;
    htmlBorder_ = 0;
    htmlSize_ = 200;
    htmlBorderColor_ = 0x808080;
    htmlBack_ = 0x353535;
    htmlFore_ = 0x808080;
    htmlLine_ = 0x330099;
    htmlLink_ = 0xC0C0C0;
    htmlHoverFore_ = 0xFFFFFF;
    htmlHoverBack_ = 0x330099;
    htmlFrameBack_ = 0x575757;
    htmlFrameBorder_ = 0x808080;
    htmlLinkStyle_ = 0;
    htmlPresets_ = 0;
    language_ = 0;
    pagePresets_ = 0;
    autoUpdate_ = false;
    floodColor_ = 0x0000FF;
    maxPages_ = 100;
    extraWidth_ = 0;
    extraHeight_ = 0;
}

namespace {

// One read of a keyed value with its default; a value of the wrong kind is
// skipped and the member keeps what it had.
template <class T> void readInto(const forms::PropertyBag &bag, const QString &key, T def, T &dst)
{
    const QVariant v = bag.ReadProperty(key, QVariant::fromValue(def));
    if (v.canConvert<T>()) {
        bool ok = true;
        if constexpr (std::is_same_v<T, bool>) {
            dst = v.toBool();
        } else if constexpr (std::is_same_v<T, uint32_t>) {
            const qlonglong x = v.toLongLong(&ok);
            if (ok)
                dst = uint32_t(x);
        } else {
            const qlonglong x = v.toLongLong(&ok);
            if (ok && x >= INT32_MIN && x <= INT32_MAX)
                dst = T(x);
        }
    }
}

} // namespace

void ThumbNailList::ReadProperties(const forms::PropertyBag &bag)
{
    try {
        setFolder(bag.ReadProperty(kPath, QString()).toString());
    } catch (const forms::Error &) {
    }
    readInto<uint32_t>(bag, QStringLiteral("ThumbPage_FrameColor"), 0x404040, frameColor_);
    uint32_t back = infoBack_, fore = infoFore_;
    bool bar = InfobarVisible();
    readInto<uint32_t>(bag, QStringLiteral("InfoBackColor"), 0, back);
    readInto<uint32_t>(bag, QStringLiteral("InfoForeColor"), 0x008080, fore);
    readInto<bool>(bag, QStringLiteral("InfobarVisible"), true, bar);
    setInfoBackColor(back);
    setInfoForeColor(fore);
    LbInfo->setVisible(bar);
    readInto<int>(bag, QStringLiteral("Language"), 0, language_);
    readInto<bool>(bag, QStringLiteral("CompressToJPG"), true, compressToJpg_);
    readInto<bool>(bag, QStringLiteral("Compress_NO_GIF"), true, compressNoGif_);
    int cols = printCols_;
    readInto<int>(bag, QStringLiteral("Print_NrThumbCols"), 5, cols);
    if (cols >= INT16_MIN && cols <= INT16_MAX)
        printCols_ = cols;
    readInto<int>(bag, QStringLiteral("Print_Zoomfactor"), 100, printZoom_);
    readInto<int>(bag, QStringLiteral("PrintResolution"), 200, printResolution_);
    readInto<int>(bag, QStringLiteral("ThumbNailSize"), 60, thumbSize_);
    readInto<uint32_t>(bag, QStringLiteral("ThumbNailColor"), 0x808080, thumbColor_);
    readInto<uint32_t>(bag, QStringLiteral("ThumbPageColor"), 0, pageColor_);
    readInto<uint32_t>(bag, QStringLiteral("ThumbNailSelectColor"), 0x00FF00, selectColor_);
    readInto<uint32_t>(bag, QStringLiteral("ThumbNailBorderColor"), 0, borderColor_);
    readInto<int>(bag, QStringLiteral("ThumbPageColorPresets"), 0, pagePresets_);
    readInto<int>(bag, QStringLiteral("Html_ThumbnailBorderThicknes"), 0, htmlBorder_);
    readInto<int>(bag, QStringLiteral("Html_ThumbnailSize"), 200, htmlSize_);
    readInto<uint32_t>(bag, QStringLiteral("Html_ThumbnailBorderColor"), 0x808080, htmlBorderColor_);
    readInto<uint32_t>(bag, QStringLiteral("Html_PageBackcolor"), 0x353535, htmlBack_);
    readInto<uint32_t>(bag, QStringLiteral("Html_PageForecolor"), 0x808080, htmlFore_);
    readInto<uint32_t>(bag, QStringLiteral("Html_PageLineColor"), 0x330099, htmlLine_);
    readInto<uint32_t>(bag, QStringLiteral("Html_PageLinkColor"), 0xC0C0C0, htmlLink_);
    readInto<uint32_t>(bag, QStringLiteral("Html_PageLinkHoverForeColor"), 0xFFFFFF, htmlHoverFore_);
    readInto<uint32_t>(bag, QStringLiteral("Html_PageLinkHoverBackColor"), 0x330099, htmlHoverBack_);
    readInto<uint32_t>(bag, QStringLiteral("Html_PageFotoframeBackColor"), 0x575757, htmlFrameBack_);
    readInto<uint32_t>(bag, QStringLiteral("Html_PageFotoframeBorderColor"), 0x808080, htmlFrameBorder_);
    readInto<int>(bag, QStringLiteral("Html_PageFotoLinkstyle"), 0, htmlLinkStyle_);
    readInto<int>(bag, QStringLiteral("Html_PageColorPresets"), 0, htmlPresets_);
    ThumbPage_[0]->setBackColor(pageColor_);
    paintBack(ThumbInnerframe, frameColor_);
    paintBack(ThumbOuterFrame, frameColor_);
    readInto<bool>(bag, QStringLiteral("AutoUpdateOnPathchange"), false, autoUpdate_);
    readInto<uint32_t>(bag, QStringLiteral("FloodFillColor"), 0x0000FF, floodColor_);
    readInto<int>(bag, QStringLiteral("MaxThumbnailpages"), 100, maxPages_);
    readInto<int>(bag, QStringLiteral("ThumbnailExtraWidth"), 0, extraWidth_);
    readInto<int>(bag, QStringLiteral("ThumbnailExtraHeight"), 0, extraHeight_);
    Pages.RowCellLimit = 7;
}

void ThumbNailList::WriteProperties(forms::PropertyBag &bag) const
{
    const auto w = [&bag](const char *key, const QVariant &v, const QVariant &def) {
        bag.WriteProperty(QLatin1String(key), v, def);
    };
    w("ThumbPage_FrameColor", frameColor_, 0x404040u);
    w("ThumbNailColor", thumbColor_, 0x808080u);
    w("ThumbPageColor", pageColor_, 0u);
    w("ThumbNailSelectColor", selectColor_, 0x00FF00u);
    w("ThumbNailBorderColor", borderColor_, 0u);
    w("InfoBackColor", infoBack_, 0u);
    w("InfoForeColor", infoFore_, 0x008080u);
    w("CompressToJPG", compressToJpg_, true);
    w("Compress_NO_GIF", compressNoGif_, true);
    w("InfobarVisible", InfobarVisible(), true);
    w("PrintResolution", printResolution_, 200);
    w("ThumbNailSize", thumbSize_, 60);
    w("Print_NrThumbCols", printCols_, 5);
    w("Print_Zoomfactor", printZoom_, 100);
    w("Html_ThumbnailBorderThicknes", htmlBorder_, 0);
    w("Html_ThumbnailSize", htmlSize_, 200);
    w("Html_ThumbnailBorderColor", htmlBorderColor_, 0x808080u);
    w("Html_PageBackcolor", htmlBack_, 0x353535u);
    w("Html_PageForecolor", htmlFore_, 0x808080u);
    w("Html_PageLineColor", htmlLine_, 0x330099u);
    w("Html_PageLinkColor", htmlLink_, 0xC0C0C0u);
    w("Html_PageLinkHoverForeColor", htmlHoverFore_, 0xFFFFFFu);
    w("Html_PageLinkHoverBackColor", htmlHoverBack_, 0x330099u);
    w("Html_PageFotoframeBackColor", htmlFrameBack_, 0x575757u);
    w("Html_PageFotoframeBorderColor", htmlFrameBorder_, 0x808080u);
    w("Html_PageFotoLinkstyle", htmlLinkStyle_, 0);
    w("Html_PageColorPresets", htmlPresets_, 0);
    w("Path", File1Path, QString());
    w("Language", language_, 0);
    w("ThumbPageColorPresets", pagePresets_, 0);
    w("AutoUpdateOnPathchange", autoUpdate_, false);
    w("FloodFillColor", floodColor_, 0x0000FFu);
    w("MaxThumbnailpages", maxPages_, 100);
    w("ThumbnailExtraWidth", extraWidth_, 0);
    w("ThumbnailExtraHeight", extraHeight_, 0);
}
