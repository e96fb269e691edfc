// The thumbnail list's properties, presets and their persistence.
#include "viewer/thumbnails/ThumbNailList.h"

#include "viewer/thumbnails/ThumbPage.h"
#include "platform/forms/Error.h"
#include "platform/forms/SystemColors.h"
#include "platform/forms/Log.h"
#include "platform/forms/ResumeNext.h"

#include <QLabel>
#include <optional>
#include <variant>

namespace {

const QString kPath = QStringLiteral("Path");

} // namespace

void ThumbNailList::rebuildInDesign()
{
    if (!userMode_)
        Makegallery();
}

// The HTML preview follows the same rule: Html_Thumbnail_Preview runs only while userMode_ is
// false.
void ThumbNailList::previewInDesign()
{
    if (!userMode_)
        Html_Thumbnail_Preview();
}

// Generates setName(Type). It stores v, marks the property changed under the stringized Name, then
// runs after, which may be empty. The change keys are therefore spelled exactly like the
// persistedProperties keys.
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
    // One colour paints both frame widgets, so after this setter the outer and inner frame carry
    // the same colour.
    paintBack(ThumbOuterFrame, v);
    paintBack(ThumbInnerframe, v);
    markChanged(QStringLiteral("ThumbPage_FrameColor"));
    rebuildInDesign();
}

void ThumbNailList::setThumbPageColor(uint32_t v)
{
    pageColor_ = v;
    // Only the first page's back colour is set here, and ThumbPage_[0] must exist when this runs.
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
    // The text colour goes through the label's palette (WindowText). infoFore_ only keeps the
    // value for WriteProperties.
    QPalette p = LbInfo->palette();
    p.setColor(QPalette::WindowText, forms::toQColor(v));
    LbInfo->setPalette(p);
    markChanged(QStringLiteral("InfoForeColor"));
}

SIMPLE_SETTER(CompressToJPG, compressToJpg_, bool, )
SIMPLE_SETTER(Compress_NO_GIF, compressNoGif_, bool, )

bool ThumbNailList::InfobarVisible() const
{
    // Visibility is read from the label itself, not from a member, so WriteProperties saves
    // whatever state the widget is in.
    return !LbInfo->isHidden();
}

void ThumbNailList::setInfobarVisible(bool v)
{
    LbInfo->setVisible(v);
    markChanged(QStringLiteral("InfobarVisible"));
    // Layout is called after the change so the control is laid out again with or without the bar.
    Layout();
}

SIMPLE_SETTER(PrintResolution, printResolution_, int, )
SIMPLE_SETTER(ThumbNailSize, thumbSize_, int, rebuildInDesign())

void ThumbNailList::setPrint_NrThumbCols(int v)
{
    // Values outside the 16-bit range are passed to forms::raiseOverflow before anything is
    // stored. ReadProperties drops such stored values the same way.
    if (v < INT16_MIN || v > INT16_MAX)
        forms::raiseOverflow(QStringLiteral("ThumbNailList"));
    printCols_ = v;
    markChanged(QStringLiteral("Print_NrThumbCols"));
    // A running sheet build is told to stop, because its grid was computed from the old column
    // count.
    if (Loading)
        StopLoading = true;
}

void ThumbNailList::setPrint_Zoomfactor(int v)
{
    // Values outside 10..200 are ignored without a change mark: 250 returns here and printZoom_
    // keeps its value.
    if (v < 10 || v > 200)
        return;
    printZoom_ = v;
    markChanged(QStringLiteral("Print_Zoomfactor"));
    // In design mode a running build is told to stop and the preview is redrawn at the new zoom.
    // PrintPreview also increments buildSerial_, so an older loop leaves on its own.
    if (!userMode_) {
        if (Loading)
            StopLoading = true;
        PrintPreview();
    }
}

SIMPLE_SETTER(Html_ThumbnailBorderThicknes, htmlBorder_, int, previewInDesign())
SIMPLE_SETTER(Html_ThumbnailSize, htmlSize_, int, previewInDesign())
SIMPLE_SETTER(Html_ThumbnailBorderColor, htmlBorderColor_, uint32_t, previewInDesign())
SIMPLE_SETTER(Html_PageBackcolor, htmlBack_, uint32_t, previewInDesign())
SIMPLE_SETTER(Html_PageForecolor, htmlFore_, uint32_t, previewInDesign())
SIMPLE_SETTER(Html_PageLineColor, htmlLine_, uint32_t, previewInDesign())
SIMPLE_SETTER(Html_PageLinkColor, htmlLink_, uint32_t, previewInDesign())
SIMPLE_SETTER(Html_PageLinkHoverForeColor, htmlHoverFore_, uint32_t, previewInDesign())
SIMPLE_SETTER(Html_PageLinkHoverBackColor, htmlHoverBack_, uint32_t, previewInDesign())
SIMPLE_SETTER(Html_PageFotoframeBackColor, htmlFrameBack_, uint32_t, previewInDesign())
SIMPLE_SETTER(Html_PageFotoframeBorderColor, htmlFrameBorder_, uint32_t, previewInDesign())
SIMPLE_SETTER(Html_PageFotoLinkstyle, htmlLinkStyle_, int, previewInDesign())
SIMPLE_SETTER(Html_PageColorPresets, htmlPresets_, int, previewInDesign())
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
    // The preset is applied before the change mark; applyThumbPageColorPreset decides which values
    // of v change any colours.
    applyThumbPageColorPreset(v);
    markChanged(QStringLiteral("ThumbPageColorPresets"));
}

void ThumbNailList::applyThumbPageColorPreset(int preset)
{
    // One colour set per preset: page back, frames, thumbnail, thumbnail border and selection.
    struct Row { uint32_t page, frame, thumb, border, select; };
    static const Row rows[] = {
        {0x404040, 0x000000, 0x000000, 0x3A4228, 0x00FFFF}, {0x353535, 0x000000, 0x575757, 0x999999, 0x00FF00},
        {0x808080, 0x404040, 0xC0C0C0, 0x404040, 0x00FF00}, {0xC0C0C0, 0x515151, 0xE0E0E0, 0xFFFFFF, 0x0000FF},
        {0xE0E0E0, 0x515151, 0xFFFFFF, 0xC0C0C0, 0x0000FF}, {0xFFFFFF, 0x515151, 0xE0E0E0, 0xC0C0C0, 0x0000FF},
    };
    // Presets 1 to 6 index rows[preset - 1], so preset 3 takes rows[2]. The members are written
    // directly, so no change mark is made for the five colour keys and no widget is repainted
    // here.
    if (preset >= 1 && preset <= 6) {
        const Row &r = rows[preset - 1];
        pageColor_ = r.page;
        frameColor_ = r.frame;
        thumbColor_ = r.thumb;
        borderColor_ = r.border;
        selectColor_ = r.select;
    }
    // Preset 0 or below neither changes colours nor rebuilds. A preset above 6 keeps the colours
    // but still rebuilds in design mode.
    if (preset > 0 && !userMode_)
        Makegallery();
}

// ---- Persistence -----------------------------------------------------------------

// A property kept in a plain member: its store key, default in the store and
// value in a new control.
struct PersistedProperty {
    const char *key;
    // Pointer to the member; the alternative held in the variant picks, through std::visit, the
    // type convert produces.
    std::variant<uint32_t ThumbNailList::*, int ThumbNailList::*, bool ThumbNailList::*> member;
    // Returned by the store when the key is missing on read, and passed as the default on write.
    QVariant storeDefault;
    // Set by InitProperties, and it can differ from storeDefault. ThumbNailColor starts at 0 in a
    // new control but reads as 0x808080 from a store without the key.
    QVariant newValue;
};

const std::vector<PersistedProperty> &ThumbNailList::persistedProperties()
{
    using T = ThumbNailList;
    // Built once on first call and shared by InitProperties, ReadProperties and WriteProperties;
    // the row order is the order of reading and writing. Path and the three info-bar properties
    // are handled by hand in the read and write methods because they touch widgets.
    static const std::vector<PersistedProperty> table = {
        {"ThumbPage_FrameColor", &T::frameColor_, 0x404040u, 0u},
        {"Language", &T::language_, 0, 0},
        {"CompressToJPG", &T::compressToJpg_, true, false},
        {"Compress_NO_GIF", &T::compressNoGif_, true, false},
        {"Print_NrThumbCols", &T::printCols_, 5, 5},
        {"Print_Zoomfactor", &T::printZoom_, 100, 100},
        {"PrintResolution", &T::printResolution_, 200, 200},
        {"ThumbNailSize", &T::thumbSize_, 60, 60},
        {"ThumbNailColor", &T::thumbColor_, 0x808080u, 0u},
        {"ThumbPageColor", &T::pageColor_, 0u, 0u},
        {"ThumbNailSelectColor", &T::selectColor_, 0x00FF00u, 0x00FF00u},
        {"ThumbNailBorderColor", &T::borderColor_, 0u, 0u},
        {"ThumbPageColorPresets", &T::pagePresets_, 0, 0},
        {"Html_ThumbnailBorderThicknes", &T::htmlBorder_, 0, 0},
        {"Html_ThumbnailSize", &T::htmlSize_, 200, 200},
        {"Html_ThumbnailBorderColor", &T::htmlBorderColor_, 0x808080u, 0x808080u},
        {"Html_PageBackcolor", &T::htmlBack_, 0x353535u, 0x353535u},
        {"Html_PageForecolor", &T::htmlFore_, 0x808080u, 0x808080u},
        {"Html_PageLineColor", &T::htmlLine_, 0x330099u, 0x330099u},
        {"Html_PageLinkColor", &T::htmlLink_, 0xC0C0C0u, 0xC0C0C0u},
        {"Html_PageLinkHoverForeColor", &T::htmlHoverFore_, 0xFFFFFFu, 0xFFFFFFu},
        {"Html_PageLinkHoverBackColor", &T::htmlHoverBack_, 0x330099u, 0x330099u},
        {"Html_PageFotoframeBackColor", &T::htmlFrameBack_, 0x575757u, 0x575757u},
        {"Html_PageFotoframeBorderColor", &T::htmlFrameBorder_, 0x808080u, 0x808080u},
        {"Html_PageFotoLinkstyle", &T::htmlLinkStyle_, 0, 0},
        {"Html_PageColorPresets", &T::htmlPresets_, 0, 0},
        {"AutoUpdateOnPathchange", &T::autoUpdate_, false, false},
        {"FloodFillColor", &T::floodColor_, 0x0000FFu, 0x0000FFu},
        {"MaxThumbnailpages", &T::maxPages_, 100, 100},
        {"ThumbnailExtraWidth", &T::extraWidth_, 0, 0},
        {"ThumbnailExtraHeight", &T::extraHeight_, 0, 0},
    };
    return table;
}

namespace {

// A stored value converted for a member; nullopt when it is of the wrong kind.
template <class V> std::optional<V> convert(const QVariant &v)
{
    bool ok = false;
    // For bool, anything QVariant can turn into a bool is accepted.
    if constexpr (std::is_same_v<V, bool>) {
        if (v.canConvert<bool>())
            return v.toBool();
        return std::nullopt;
    } else {
        // Numbers go through qlonglong. A value that isn't numeric (ok false) gives nullopt, so
        // the caller keeps the member's value.
        const qlonglong x = v.toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        if constexpr (std::is_same_v<V, int>) {
            // int also rejects values beyond 32 bits, such as 5000000000.
            if (x < INT32_MIN || x > INT32_MAX)
                return std::nullopt;
        }
        return V(x);
    }
}

} // namespace

void ThumbNailList::InitProperties()
{
    // Each member takes its newValue directly, without setters, so there are no change marks and
    // no redraws. The conversion is dereferenced unchecked, so each newValue must be of a kind
    // convert accepts for its member.
    for (const PersistedProperty &p : persistedProperties())
        std::visit([&](auto m) { this->*m = *convert<std::remove_reference_t<decltype(this->*m)>>(p.newValue); },
                   p.member);
}

void ThumbNailList::ReadProperties(const forms::PropertyBag &bag)
{
    // The folder is read first. A forms::Error from setFolder is logged and swallowed, so the
    // remaining properties are still read.
    try {
        setFolder(bag.ReadProperty(QStringLiteral("Path"), QString()).toString());
    } catch (const forms::Error &e) {
        forms::logSwallowed(lcViewer(), e);
    }
    const auto read = [&bag](const char *key, const QVariant &def) { return bag.ReadProperty(QLatin1String(key), def); };
    // Info-bar values go through their setter or the label so the widget shows them; a stored
    // value of the wrong kind leaves the current one.
    if (auto v = convert<uint32_t>(read("InfoBackColor", 0u)))
        setInfoBackColor(*v);
    if (auto v = convert<uint32_t>(read("InfoForeColor", 0x008080u)))
        setInfoForeColor(*v);
    if (auto v = convert<bool>(read("InfobarVisible", true)))
        LbInfo->setVisible(*v);
    for (const PersistedProperty &p : persistedProperties()) {
        std::visit(
            [&](auto m) {
                using V = std::remove_reference_t<decltype(this->*m)>;
                // A missing key yields storeDefault. A value convert rejects leaves the member as
                // it was, from InitProperties or an earlier read.
                auto v = convert<V>(read(p.key, p.storeDefault));
                // Print_NrThumbCols is kept in 16 bits.
                if constexpr (std::is_same_v<V, int>) {
                    // A stored column count of 40000, for example, is dropped here, matching the
                    // range check in setPrint_NrThumbCols.
                    if (v && m == &ThumbNailList::printCols_ && (*v < INT16_MIN || *v > INT16_MAX))
                        v.reset();
                }
                if (v)
                    this->*m = *v;
            },
            p.member);
    }
    // The loop writes members directly, so the page back and both frames are repainted here from
    // the values just read.
    ThumbPage_[0]->setBackColor(pageColor_);
    paintBack(ThumbInnerframe, frameColor_);
    paintBack(ThumbOuterFrame, frameColor_);
    Pages.RowCellLimit = 7;
}

void ThumbNailList::WriteProperties(forms::PropertyBag &bag) const
{
    // Path and the info-bar values use the same keys and defaults as ReadProperties, and
    // InfobarVisible is taken from the label's state.
    bag.WriteProperty(QStringLiteral("Path"), File1Path, QString());
    bag.WriteProperty(QStringLiteral("InfoBackColor"), infoBack_, 0u);
    bag.WriteProperty(QStringLiteral("InfoForeColor"), infoFore_, 0x008080u);
    bag.WriteProperty(QStringLiteral("InfobarVisible"), InfobarVisible(), true);
    // Every row is written with its storeDefault, the same default ReadProperties falls back to
    // when the key is absent.
    for (const PersistedProperty &p : persistedProperties())
        std::visit([&](auto m) { bag.WriteProperty(QLatin1String(p.key), QVariant::fromValue(this->*m), p.storeDefault); },
                   p.member);
}
