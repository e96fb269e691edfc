/*
 * A self-drawing button widget whose property setters store a value, then recompute colours
 * (ApplyColorScheme), layout (CalcTextRects and CalcPictureRect) or both, redraw, and report the
 * property's key through changed. DrawButton paints the frame through chameleonButtonStyles::paint
 * and then the pictures into the off-screen RGB32 image surface_, and paintEvent only copies that
 * image to the screen. Mouse, key, shortcut and OverTimer handlers turn input into a state number
 * for DrawButton (2 gives the pressed look) and emit the matching signals. sizeSteps must run
 * before anything is drawn, since it sets w_, h_ and surface_, and DrawButton also needs isShown_,
 * which showEvent or Refresh sets.
 */
#include "controls/chameleonButton.h"

#include "platform/forms/Error.h"
#include "platform/forms/Events.h"
#include "platform/forms/InputCodes.h"
#include "platform/forms/Numbers.h"
#include "platform/forms/PropertyBag.h"
#include "platform/forms/SystemColors.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <algorithm>

namespace {

// Key code of the space bar as input::keyCode reports it; pressing it shows the pressed look and
// releasing it clicks.
constexpr int kSpace = 32;
// Used both to measure the caption in CalcTextRects and to draw it in drawText, so the measured
// box matches the painted text.
constexpr int kTextFlags = Qt::TextWordWrap | Qt::TextShowMnemonic;

// Every stored colour, and each of the forms:: named colours, passes through forms::translateColor
// before it is used for drawing.
inline uint32_t resolve(uint32_t c)
{
    return forms::translateColor(c);
}

inline QRgb toRgb(uint32_t c)
{
    // Stored colours keep red in the low byte, green in the next and blue in the third; for
    // example 0x0000FF becomes qRgb(255, 0, 0).
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

inline uint32_t fromRgb(QRgb p)
{
    return forms::RGB(qRed(p), qGreen(p), qBlue(p));
}

// Shifts a rectangle by dx, dy and keeps its size.
gdi::RECT moved(const gdi::RECT &r, int dx, int dy)
{
    return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

} // namespace

chameleonButton::chameleonButton(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    OverTimer = new QTimer(this);
    OverTimer->setObjectName(QStringLiteral("OverTimer"));
    // OverTimer polls whether the cursor has left the button; overTick stops it on leaving.
    OverTimer->setInterval(forms::timerInterval(3));
    connect(OverTimer, &QTimer::timeout, this, &chameleonButton::overTick);

    // A new button: the system scheme's colours become its own.
    ApplyColorScheme();
    // ApplyColorScheme runs first so that c_ already holds the scheme's face and text, which then
    // seed both the normal and the hover colours.
    backColor_ = backOver_ = c_.face;
    foreColor_ = foreOver_ = c_.text;
    CalcTextRects();
}

chameleonButton::~chameleonButton()
{
    // With isShown_ cleared, any later DrawButton call returns before drawing.
    isShown_ = false;
}

// ---- colour arithmetic ------------------------------------------------------

uint32_t chameleonButton::ShiftColor(uint32_t color, int value, bool proportional, bool softBevel)
{
    // A soft bevel halves the shift. Red and green always move by v; a proportional blue moves by
    // blue*v/192, e.g. 0x800000 shifted by 48 gives red 48, green 48 and blue 128+32=160.
    const int v = softBevel ? value / 2 : value;
    int blue = int((color >> 16) & 0xFF);
    int green = int((color >> 8) & 0xFF);
    int red = int(color & 0xFF);
    green += v;
    red += v;
    blue += proportional ? (blue * v) / 192 : v;
    // Clamps only in the direction of the shift: a brightening caps at 255, a darkening floors at
    // 0.
    auto clip = [v](int ch) {
        if (v > 0)
            return std::min(ch, 255);
        if (v < 0)
            return std::max(ch, 0);
        return ch;
    };
    return forms::RGB(clip(red), clip(green), clip(blue));
}

uint32_t chameleonButton::LightenBlend(uint32_t color, int base)
{
    // Maps each channel into base..255; with base 176, channel 0 gives 176, 128 gives
    // 176+10112/255=215, and 255 stays 255.
    auto ch = [base](int c) { return std::min(255, base + (c * (255 - base)) / 255); };
    return forms::RGB(ch(color & 0xFF), ch((color >> 8) & 0xFF), ch((color >> 16) & 0xFF));
}

void chameleonButton::ApplyColorScheme()
{
    Colors &c = c_;
    // Scheme 2 derives every shade from the button's own back and fore colours and is the only
    // scheme with a separate hover text colour; 3 is a fixed grey palette; 4 follows the parent's
    // palette, or the system button colours without a parent; any other value uses the system
    // colours.
    switch (colorScheme_) {
    case 2:
        c.face = resolve(backColor_);
        c.text = resolve(foreColor_);
        c.hoverText = resolve(foreOver_);
        c.shadow = shift(c.face, -64);
        c.light = shift(c.face, 31);
        c.highlight = shift(c.face, 47);
        c.darkShadow = shift(c.face, -192);
        c.accent = shift(c.face, -128);
        c.accentFill = c.face;
        break;
    case 3:
        c.face = 0xC0C0C0;
        c.text = c.hoverText = 0;
        c.shadow = 0x808080;
        c.light = 0xDFDFDF;
        c.highlight = 0xFFFFFF;
        c.darkShadow = 0;
        c.accent = 0x800000;
        c.accentFill = 0xD1ADAD;
        break;
    case 4:
        if (QWidget *p = parentWidget()) {
            c.face = forms::fromQColor(p->palette().color(p->backgroundRole()));
            c.text = c.hoverText = forms::fromQColor(p->palette().color(p->foregroundRole()));
        } else {
            c.face = resolve(forms::vbButtonFace);
            c.text = c.hoverText = resolve(forms::vbButtonText);
        }
        c.shadow = shift(c.face, -64);
        c.light = shift(c.face, 31);
        c.highlight = shift(c.face, 47);
        c.darkShadow = shift(c.face, -192);
        c.accent = resolve(forms::vbHighlight);
        c.accentFill = LightenBlend(c.accent, 176);
        break;
    default:
        c.face = resolve(forms::vbButtonFace);
        c.text = c.hoverText = resolve(forms::vbButtonText);
        c.shadow = resolve(forms::vbButtonShadow);
        c.light = resolve(forms::vb3DLight);
        c.highlight = resolve(forms::vb3DHighlight);
        c.darkShadow = resolve(forms::vb3DDKShadow);
        c.accent = resolve(forms::vbHighlight);
        c.accentFill = LightenBlend(c.accent, 176);
        break;
    }
    c.mask = resolve(maskColor_);
    // The raised face depends on buttonType_ and softBevel_, so their setters must call
    // ApplyColorScheme again.
    c.raisedFace = ShiftColor(c.face, 48, buttonType_ == 3, softBevel_);
}

// ---- properties -------------------------------------------------------------

void chameleonButton::setBackColor(uint32_t value)
{
    backColor_ = value;
    ApplyColorScheme();
    redrawLast();
    // The key passed to changed is the same key ReadProperties and WriteProperties use for this
    // value.
    changed("BCOL");
}

void chameleonButton::setBackOver(uint32_t value)
{
    backOver_ = value;
    ApplyColorScheme();
    redrawLast();
    changed("BCOLO");
}

void chameleonButton::setForeColor(uint32_t value)
{
    foreColor_ = value;
    ApplyColorScheme();
    redrawLast();
    changed("FCOL");
}

void chameleonButton::setForeOver(uint32_t value)
{
    foreOver_ = value;
    ApplyColorScheme();
    redrawLast();
    changed("FCOLO");
}

void chameleonButton::setMaskColor(uint32_t value)
{
    maskColor_ = value;
    ApplyColorScheme();
    redrawLast();
    changed("MCOL");
}

void chameleonButton::setButtonType(int32_t value)
{
    buttonType_ = value;
    if (buttonType_ == 11 && isShown_)
        CaptureParentBackdrop();
    // The raised face is proportional for style 3 only.
    ApplyColorScheme();
    // The region mask, the focus rectangle insets and the text layout all depend on the type, and
    // sizeSteps recomputes them and redraws.
    sizeSteps();
    changed("BTYPE");
}

void chameleonButton::setCaption(const QString &value)
{
    caption_ = value;
    // The access key comes from the caption, so the Alt shortcut must be re-grabbed before the
    // layout and the drawing.
    SetAccessKey();
    CalcTextRects();
    DrawButton(0, true);
    changed("TX");
}

void chameleonButton::setEnabled(bool value)
{
    // enabled_ is set before drawing so DrawButton already picks the disabled look, before
    // QWidget::setEnabled takes effect.
    enabled_ = value;
    DrawButton(0, true);
    QWidget::setEnabled(value);
    changed("ENAB");
}

void chameleonButton::setFont(const QFont &value)
{
    // Unlike setFont, the bold, italic, underline, size and name setters below call fontChanged
    // directly and report no property change.
    fontChanged(value);
    changed("FONT");
}

void chameleonButton::fontChanged(const QFont &value)
{
    QWidget::setFont(value);
    CalcTextRects();
    DrawButton(0, true);
}

void chameleonButton::setFontBold(bool value)
{
    QFont f = font();
    f.setBold(value);
    fontChanged(f);
}

void chameleonButton::setFontItalic(bool value)
{
    QFont f = font();
    f.setItalic(value);
    fontChanged(f);
}

void chameleonButton::setFontUnderline(bool value)
{
    QFont f = font();
    f.setUnderline(value);
    fontChanged(f);
}

int16_t chameleonButton::FontSize() const
{
    return forms::roundEven16(font().pointSizeF());
}

void chameleonButton::setFontSize(int16_t value)
{
    QFont f = font();
    // A size of 0 or less keeps the current point size but still relayouts and redraws.
    if (value > 0)
        f.setPointSize(value);
    fontChanged(f);
}

void chameleonButton::setFontName(const QString &value)
{
    QFont f = font();
    f.setFamily(value);
    fontChanged(f);
}

void chameleonButton::setColorScheme(int32_t value)
{
    colorScheme_ = value;
    ApplyColorScheme();
    DrawButton(0, true);
    changed("COLTYPE");
}

void chameleonButton::setShowFocusRect(bool value)
{
    showFocusRect_ = value;
    redrawLast();
    changed("FOCUSR");
}

void chameleonButton::setMousePointer(int value)
{
    mousePointer_ = value;
    applyPointer();
    changed("MPTR");
}

void chameleonButton::setMouseIcon(const gdi::StdPicture &value)
{
    mouseIcon_ = value;
    applyPointer();
    changed("MICON");
}

void chameleonButton::setHandPointer(bool value)
{
    handPointer_ = value;
    // Turning the hand on selects code 99; turning it off also discards any custom pointer picture
    // and forces the arrow.
    if (value) {
        mousePointer_ = 99;
    } else {
        mouseIcon_ = gdi::StdPicture();
        mousePointer_ = 1;
    }
    applyPointer();
    changed("HAND");
}

// Pointer codes: 0 default, 1 arrow, 2 cross, 3 I-beam, 11 hourglass,
// 99 the custom picture (the hand while HandPointer is on).
void chameleonButton::applyPointer()
{
    switch (mousePointer_) {
    case 1: setCursor(Qt::ArrowCursor); break;
    case 2: setCursor(Qt::CrossCursor); break;
    case 3: setCursor(Qt::IBeamCursor); break;
    case 11: setCursor(Qt::WaitCursor); break;
    case 99:
        // The hand wins over a custom picture; with neither, the widget falls back to the
        // inherited cursor.
        if (handPointer_)
            setCursor(Qt::PointingHandCursor);
        else if (!mouseIcon_.isNull())
            setCursor(QCursor(QPixmap::fromImage(mouseIcon_.toImage())));
        else
            unsetCursor();
        break;
    default: unsetCursor(); break;
    }
}

void chameleonButton::setSoftBevel(bool value)
{
    softBevel_ = value;
    ApplyColorScheme();
    redrawLast();
    changed("SOFT");
}

void chameleonButton::setPictureNormal(const gdi::StdPicture &value)
{
    pictureNormal_ = value;
    CalcPictureSize();
    CalcTextRects();
    redrawLast();
    changed("PICN");
}

void chameleonButton::setPictureOver(const gdi::StdPicture &value)
{
    pictureOver_ = value;
    // Redraws only while the cursor is over the button; the picture's size always comes from the
    // normal picture, see CalcPictureSize.
    if (isOver_)
        redrawLast();
    changed("PICH");
}

void chameleonButton::setPicturePosition(int32_t value)
{
    picturePosition_ = value;
    CalcTextRects();
    redrawLast();
    changed("PICPOS");
}

void chameleonButton::setUseMaskColor(bool value)
{
    useMaskColor_ = value;
    // DrawPictures draws nothing without a normal picture, so no redraw is needed then.
    if (!pictureNormal_.isNull())
        redrawLast();
    changed("UMCOL");
}

void chameleonButton::setUseGreyscale(bool value)
{
    useGreyscale_ = value;
    if (!pictureNormal_.isNull())
        redrawLast();
    changed("NGREY");
}

void chameleonButton::setSpecialEffect(int32_t value)
{
    specialEffect_ = value;
    redrawLast();
    changed("FX");
}

void chameleonButton::setCheckBoxBehaviour(bool value)
{
    checkBoxBehaviour_ = value;
    redrawLast();
    changed("CHECK");
}

void chameleonButton::setValue(bool value)
{
    value_ = value;
    // Only checkbox behaviour shows the value, since DrawButton forces the pressed state when
    // value_ is true.
    if (checkBoxBehaviour_)
        DrawButton(0, true);
    changed("VALUE");
}

void chameleonButton::setDisplayAsDefault(bool value)
{
    displayAsDefault_ = value;
    // DisplayAsDefault is not among the stored properties, so it reports no change.
    ApplyColorScheme();
    redrawLast();
}

void chameleonButton::Refresh()
{
    // Sets isShown_ itself, so drawing works even before a showEvent; it redraws in the last state
    // rather than the normal one.
    if (buttonType_ == 11)
        CaptureParentBackdrop();
    ApplyColorScheme();
    CalcTextRects();
    isShown_ = true;
    DrawButton(lastState_, true);
}

// ---- stored properties ------------------------------------------------------

namespace {

// Reads one stored value; a value that cannot be converted is skipped.
template <typename T>
void readInto(const forms::PropertyBag &bag, const char *key, T &target)
{
    // The current value of target is the default, so a missing key leaves it unchanged, and a
    // value that cannot be converted is skipped.
    const QVariant v = bag.ReadProperty(QString::fromLatin1(key), QVariant::fromValue(target));
    if (v.canConvert<T>())
        target = v.value<T>();
}

} // namespace

void chameleonButton::ReadProperties(const forms::PropertyBag &bag)
{
    // Type 2 and enabled are the defaults when the bag lacks these keys.
    buttonType_ = bag.ReadProperty(QStringLiteral("BTYPE"), 2).toInt();
    caption_ = bag.ReadProperty(QStringLiteral("TX"), QString()).toString();
    enabled_ = bag.ReadProperty(QStringLiteral("ENAB"), true).toBool();

    QFont f = font();
    readInto(bag, "FONT", f);
    QWidget::setFont(f);
    readInto(bag, "COLTYPE", colorScheme_);
    readInto(bag, "FOCUSR", showFocusRect_);
    backColor_ = resolve(forms::vbButtonFace);
    readInto(bag, "BCOL", backColor_);
    // The hover colours default to whatever normal colours were just read, so a bag with BCOL
    // alone gets the same colour on hover.
    backOver_ = backColor_;
    readInto(bag, "BCOLO", backOver_);
    foreColor_ = resolve(forms::vbButtonText);
    readInto(bag, "FCOL", foreColor_);
    foreOver_ = foreColor_;
    readInto(bag, "FCOLO", foreOver_);
    // The default mask colour equals scheme 3's face.
    maskColor_ = 0xC0C0C0;
    readInto(bag, "MCOL", maskColor_);
    mousePointer_ = 0;
    readInto(bag, "MPTR", mousePointer_);
    mouseIcon_ = gdi::StdPicture();
    readInto(bag, "MICON", mouseIcon_);
    // Both pictures are cleared first so that absent keys leave no picture; flags such as UMCOL or
    // SOFT keep their present values when absent.
    pictureNormal_ = pictureOver_ = gdi::StdPicture();
    readInto(bag, "PICN", pictureNormal_);
    readInto(bag, "PICH", pictureOver_);
    readInto(bag, "UMCOL", useMaskColor_);
    readInto(bag, "SOFT", softBevel_);
    readInto(bag, "PICPOS", picturePosition_);
    readInto(bag, "NGREY", useGreyscale_);
    readInto(bag, "FX", specialEffect_);
    // As its setter applies it: the hand, or the arrow without a custom picture.
    bool hand = false;
    readInto(bag, "HAND", hand);
    handPointer_ = hand;
    // This overrides the stored MPTR and MICON: with HAND the code becomes 99, otherwise the
    // custom picture is cleared and the code becomes 1, so a stored pointer code never survives a
    // load.
    if (hand) {
        mousePointer_ = 99;
    } else {
        mouseIcon_ = gdi::StdPicture();
        mousePointer_ = 1;
    }
    readInto(bag, "CHECK", checkBoxBehaviour_);
    readInto(bag, "VALUE", value_);
    applyPointer();

    // No colours are applied and nothing is drawn here; showEvent or Refresh does that, and no
    // changed call is made for loaded values.
    QWidget::setEnabled(enabled_);
    CalcPictureSize();
    CalcTextRects();
    SetAccessKey();
}

void chameleonButton::WriteProperties(forms::PropertyBag &bag) const
{
    // Writes the same keys ReadProperties reads; boldCaption_ and displayAsDefault_ are not
    // stored.
    auto put = [&bag](const char *key, const QVariant &v) { bag.WriteProperty(QString::fromLatin1(key), v); };
    put("BTYPE", buttonType_);
    put("TX", caption_);
    put("ENAB", enabled_);
    put("FONT", font());
    put("COLTYPE", colorScheme_);
    put("FOCUSR", showFocusRect_);
    put("BCOL", backColor_);
    put("BCOLO", backOver_);
    put("FCOL", foreColor_);
    put("FCOLO", foreOver_);
    put("MCOL", maskColor_);
    put("MPTR", mousePointer_);
    put("MICON", QVariant::fromValue(mouseIcon_));
    put("PICN", QVariant::fromValue(pictureNormal_));
    put("PICH", QVariant::fromValue(pictureOver_));
    put("UMCOL", useMaskColor_);
    put("SOFT", softBevel_);
    put("PICPOS", picturePosition_);
    put("NGREY", useGreyscale_);
    put("FX", specialEffect_);
    put("HAND", handPointer_);
    put("CHECK", checkBoxBehaviour_);
    put("VALUE", value_);
}

// ---- layout -----------------------------------------------------------------

QFont chameleonButton::captionFont() const
{
    QFont f = font();
    // boldCaption_ makes only the measured and drawn caption bold; the widget's own font stays as
    // set.
    if (boldCaption_)
        f.setBold(true);
    return f;
}

void chameleonButton::CalcPictureSize()
{
    // Picture sizes come from the normal picture only; the over picture is drawn at the same size.
    picW_ = pictureNormal_.isNull() ? 0 : pictureNormal_.width();
    picH_ = pictureNormal_.isNull() ? 0 : pictureNormal_.height();
}

void chameleonButton::CalcTextRects()
{
    // Uses the cached w_ and h_ from sizeSteps, not the live widget size.
    const int W = w_, H = h_;
    // Position 0 puts the picture left of the caption, 1 right, 2 above, 3 below and 4 under it;
    // the caption area leaves room for the picture, and any other value keeps the previous area.
    switch (picturePosition_) {
    case 0: captionArea_ = {picW_ + 1, 1, W - 2, H - 2}; break;
    case 1: captionArea_ = {1, 1, W - 2 - picW_, H - 2}; break;
    case 2: captionArea_ = {1, picH_ + 1, W - 2, H - 2}; break;
    case 3: captionArea_ = {1, 1, W - 2, H - 2 - picH_}; break;
    case 4: captionArea_ = {1, 1, W - 2, H - 2}; break;
    default: break;
    }
    gdi::RECT r = captionArea_;
    const QFontMetrics fm(captionFont());
    // Measures the wrapped caption within the area's width; an empty caption gets a 0 by 0 box.
    const QRect br = fm.boundingRect(QRect(r.Left, r.Top, std::max(0, r.Right - r.Left), std::max(0, r.Bottom - r.Top)),
                                     kTextFlags | Qt::AlignLeft | Qt::AlignTop, caption_);
    r.Right = r.Left + (caption_.isEmpty() ? 0 : br.width());
    r.Bottom = r.Top + (caption_.isEmpty() ? 0 : br.height());
    textW_ = r.Right - r.Left;
    textH_ = r.Bottom - r.Top;
    switch (picturePosition_) {
    // Centres the text box, or for 1 and 3 the text plus the 4-pixel gap and picture. Example:
    // W=100, picW_=16, position 0, text 40 wide: area Left 17, Right 57, dx=(100-57)/2=21, so text
    // runs 38..78 and the picture 18..34.
    case 0: case 2: case 4: r = moved(r, (W - r.Right) / 2, (H - r.Bottom) / 2); break;
    case 1: r = moved(r, (W - r.Right - picW_ - 4) / 2, (H - r.Bottom) / 2); break;
    case 3: r = moved(r, (W - r.Right) / 2, (H - r.Bottom - picH_ - 4) / 2); break;
    default: break;
    }
    textRect_ = r;
    // The pressed look draws the caption one pixel down and right.
    pressedTextRect_ = moved(r, 1, 1);
    CalcPictureRect();
}

void chameleonButton::CalcPictureRect()
{
    // Without any picture the previous picture position is kept.
    if (pictureNormal_.isNull() && pictureOver_.isNull())
        return;
    const int W = w_, H = h_;
    // A blank or whitespace-only caption, or position 4, centres the picture on the button;
    // otherwise it sits 4 pixels beside or 2 pixels above or below the text.
    if (!caption_.trimmed().isEmpty() && picturePosition_ != 4) {
        switch (picturePosition_) {
        case 0: picLeft_ = textRect_.Left - picW_ - 4; picTop_ = (H - picH_) / 2; break;
        case 1: picLeft_ = textRect_.Right + 4; picTop_ = (H - picH_) / 2; break;
        case 2: picLeft_ = (W - picW_) / 2; picTop_ = textRect_.Top - picH_ - 2; break;
        case 3: picLeft_ = (W - picW_) / 2; picTop_ = textRect_.Bottom + 2; break;
        default: break;
        }
    } else {
        picLeft_ = (W - picW_) / 2;
        picTop_ = (H - picH_) / 2;
    }
}

QChar chameleonButton::accessKeyOf(const QString &caption)
{
    const int n = int(caption.size());
    if (n < 2)
        return {};
    // The character after the first '&' is the key, lowercased: "&Open" gives 'o'. A doubled "&&"
    // is a literal ampersand, so the next '&' is tried: "Save && E&xit" gives 'x'. Only one
    // doubled pair is skipped, and a trailing '&' gives no key.
    const int i = int(caption.indexOf(u'&'));
    if (i < 0 || i == n - 1)
        return {};
    if (caption[i + 1] != u'&')
        return caption[i + 1].toLower();
    const int j = int(caption.indexOf(u'&', i + 2));
    if (j >= 0 && j + 1 < n && caption[j + 1] != u'&')
        return caption[j + 1].toLower();
    return {};
}

void chameleonButton::SetAccessKey()
{
    // Releasing the previous id first keeps at most one Alt shortcut grabbed; event() matches
    // incoming shortcuts against shortcutId_.
    if (shortcutId_) {
        releaseShortcut(shortcutId_);
        shortcutId_ = 0;
    }
    accessKey_ = accessKeyOf(caption_);
    if (!accessKey_.isNull())
        shortcutId_ = grabShortcut(QKeySequence(QStringLiteral("Alt+") + accessKey_.toUpper()));
}

QRegion chameleonButton::MakeButtonRegion(int style, int W, int H)
{
    // A zero or negative size yields an empty region, which makes sizeSteps clear the mask.
    if (W <= 0 || H <= 0)
        return QRegion();
    QRegion r(0, 0, W, H);
    auto cut = [&r](std::initializer_list<QPoint> pts) {
        for (const QPoint &p : pts)
            r -= QRegion(p.x(), p.y(), 1, 1);
    };
    // Styles 1 and 14 lose the four corner pixels, 5 the bottom-left and top-right ones, 3 and 4
    // three pixels per corner for rounder corners, 13 is an ellipse; any other style keeps the
    // full rectangle.
    switch (style) {
    case 1: case 14:
        cut({{0, 0}, {W - 1, 0}, {0, H - 1}, {W - 1, H - 1}});
        break;
    case 5:
        cut({{0, H - 1}, {W - 1, 0}});
        break;
    case 3: case 4:
        cut({{0, 0}, {1, 0}, {0, 1}, {W - 2, 0}, {W - 1, 0}, {W - 1, 1},
             {0, H - 1}, {1, H - 1}, {0, H - 2}, {W - 2, H - 1}, {W - 1, H - 1}, {W - 1, H - 2}});
        break;
    case 13:
        r = QRegion(0, 0, W, H, QRegion::Ellipse);
        break;
    default:
        break;
    }
    return r;
}

// Backdrop of style 11: the parent's own painting (without its other
// controls) under the button's area.
void chameleonButton::CaptureParentBackdrop()
{
    QWidget *p = parentWidget();
    if (!p || w_ <= 0 || h_ <= 0)
        return;
    // While inCapture_ is set, sizeSteps returns at once.
    inCapture_ = true;
    if (backdrop_.isNull())
        backdrop_ = QImage(w_, h_, QImage::Format_RGB32);
    // Filled with the button face first, so anything the parent leaves unpainted shows that
    // colour.
    backdrop_.fill(toRgb(resolve(forms::vbButtonFace)));
    {
        QPainter painter(&backdrop_);
        // The parent's area under the button, given in parent coordinates by geometry(), lands at
        // the image's origin.
        p->render(&painter, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
    }
    inCapture_ = false;
}

bool chameleonButton::IsCursorOver() const
{
    // True only if this widget is the topmost one under the global cursor; a child or an
    // overlapping window counts as not over.
    return QApplication::widgetAt(QCursor::pos()) == this;
}

// ---- caption ----------------------------------------------------------------

void chameleonButton::drawText(const gdi::RECT &r, uint32_t color)
{
    if (caption_.isEmpty())
        return;
    // Paints into surface_, not the screen, centred horizontally in the measured rectangle and
    // unclipped.
    QPainter p(&surface_);
    p.setFont(captionFont());
    p.setPen(QColor(toRgb(color)));
    p.drawText(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top),
               kTextFlags | Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, caption_);
}

void chameleonButton::DrawCaptionEffect(const gdi::RECT &r)
{
    if (specialEffect_ <= 0)
        return;
    // captionState_ is set by DrawCaption before this runs, so type 9 uses the accent fill only
    // for the hovered normal state, and never under scheme 2.
    uint32_t base = c_.face;
    if (buttonType_ == 3 || buttonType_ == 4 || buttonType_ == 14)
        base = c_.raisedFace;
    else if (buttonType_ == 9 && captionState_ == 0 && isOver_ && colorScheme_ != 2)
        base = c_.accentFill;
    // Effect 1 draws a darker copy one pixel down-right and a lighter one up-left; 2 swaps them
    // for an engraved look; 3 and above draw only the down-right copy.
    const bool engraved = specialEffect_ == 2;
    drawText(moved(r, 1, 1), shift(base, engraved ? 40 : -40));
    if (specialEffect_ < 3)
        drawText(moved(r, -1, -1), shift(base, engraved ? -40 : 40));
}

void chameleonButton::DrawCaption(int state)
{
    // Remembered so DrawPictures can redraw the caption on top of a position-4 picture in the same
    // state.
    captionState_ = state;
    switch (state) {
    case 0:
        DrawCaptionEffect(textRect_);
        drawText(textRect_, c_.text);
        break;
    case 1:
        DrawCaptionEffect(textRect_);
        drawText(textRect_, c_.hoverText);
        break;
    case 2:
        DrawCaptionEffect(pressedTextRect_);
        drawText(pressedTextRect_, buttonType_ == 4 ? c_.light : c_.hoverText);
        break;
    // States 3 to 7 draw no effect: each is one or two plain copies in fixed shades, e.g. 3 puts
    // shadow-coloured text over a highlight copy offset one pixel.
    case 3:
        drawText(pressedTextRect_, c_.highlight);
        drawText(textRect_, c_.shadow);
        break;
    case 4:
        drawText(textRect_, c_.shadow);
        break;
    case 5:
        drawText(textRect_, pshift(c_.raisedFace, -104));
        break;
    case 6:
        drawText(pressedTextRect_, c_.highlight);
        drawText(textRect_, c_.face);
        break;
    case 7:
        drawText(pressedTextRect_, shift(c_.shadow, -50));
        drawText(textRect_, c_.highlight);
        break;
    default:
        break;
    }
}

// ---- pictures ---------------------------------------------------------------

void chameleonButton::DrawButtonPicture(int x, int y, int width, int height, const gdi::StdPicture &picture,
                                        int64_t brushColor, bool oneColor, bool greyscale, bool blend)
{
    // A width or height of 0 draws nothing, a negative one takes the picture's own size.
    if (width == 0 || height == 0 || picture.isNull())
        return;
    if (width < 0)
        width = picture.width();
    if (height < 0)
        height = picture.height();
    // Bitmaps are read as they are; an icon is first drawn over the mask colour.
    QImage src;
    // Any non-bitmap picture is drawn over a mask-colour fill, so its transparent parts become the
    // mask colour and can be dropped below.
    if (picture.Type() == gdi::PictureType::Bitmap) {
        src = gdi::toImage(picture.Handle());
    } else {
        src = QImage(width, height, QImage::Format_RGB32);
        src.fill(toRgb(c_.mask));
        QPainter p(&src);
        p.drawImage(0, 0, picture.toImage());
    }
    // -1 never matches, since pc holds only 24 bits; the mask colour is skipped only with
    // UseMaskColor.
    const int64_t transparent = useMaskColor_ ? int64_t(c_.mask) : -1;
    for (int py = 0; py < height; ++py) {
        const int ty = y + py;
        if (ty < 0 || ty >= h_)
            continue;
        auto *dst = reinterpret_cast<QRgb *>(surface_.scanLine(ty));
        for (int px = 0; px < width; ++px) {
            const int tx = x + px;
            if (tx < 0 || tx >= w_)
                continue;
            // Target pixels are clipped to the surface; pixels beyond the source image read as
            // black.
            const uint32_t pc = (px < src.width() && py < src.height()) ? fromRgb(src.pixel(px, py)) : 0;
            if (int64_t(pc) == transparent)
                continue;
            const int r = pc & 0xFF, g = (pc >> 8) & 0xFF, b = (pc >> 16) & 0xFF;
            if (brushColor >= 0) {
                // With oneColor only darker pixels are recoloured: (200, 100, 50) sums to 350 and
                // takes the brush, white (765) is left; without it every opaque pixel takes the
                // brush, as the effect shadows need.
                if (!oneColor || r + g + b < 385)
                    dst[tx] = toRgb(uint32_t(brushColor));
            } else if (greyscale) {
                // Weighted grey: (200, 100, 0) gives 60+59+0=119.
                const int rr = forms::roundEven(r * 0.3);
                const int grey = std::min(255, forms::roundEven(rr + g * 0.59 + b * 0.11));
                dst[tx] = qRgb(grey, grey, grey);
            } else if (blend) {
                const QRgb a = dst[tx];
                // Two thirds picture, one third existing pixel: red 90 over 30 gives
                // (180+30)/3=70.
                dst[tx] = qRgb((2 * r + qRed(a)) / 3, (2 * g + qGreen(a)) / 3, (2 * b + qBlue(a)) / 3);
            } else {
                dst[tx] = toRgb(pc);
            }
        }
    }
}

void chameleonButton::DrawPictureEffect(int k, const gdi::StdPicture &picture)
{
    if (specialEffect_ <= 0)
        return;
    uint32_t base;
    // Type 3 uses the raised face; k of -1 (the hovered type 9 lift) uses the accent fill unless
    // scheme 2 applies.
    if (buttonType_ == 3)
        base = c_.raisedFace;
    else if (k != -1 || colorScheme_ == 2)
        base = c_.face;
    else
        base = c_.accentFill;
    const bool engraved = specialEffect_ == 2;
    // Both copies are whole-picture silhouettes in the brush colour, offset by one pixel and by k.
    DrawButtonPicture(picLeft_ + 1 + k, picTop_ + 1 + k, picW_, picH_, picture, shift(base, engraved ? 40 : -40),
                      false, false, false);
    if (specialEffect_ < 3)
        DrawButtonPicture(picLeft_ - 1 + k, picTop_ - 1 + k, picW_, picH_, picture,
                          shift(base, engraved ? -40 : 40), false, false, false);
}

void chameleonButton::DrawPictures(ButtonLook look)
{
    // Nothing is drawn without a normal picture, even when an over picture exists.
    if (pictureNormal_.isNull())
        return;
    const gdi::StdPicture &n = pictureNormal_;
    const gdi::StdPicture &o = pictureOver_;
    const int x = picLeft_, y = picTop_, st = buttonType_;
    auto draw = [&](const gdi::StdPicture &p, int dx, int dy, bool grey) {
        DrawButtonPicture(x + dx, y + dy, picW_, picH_, p, -1, false, grey, false);
    };
    auto silhouette = [&](int dx, int dy, uint32_t brush) {
        DrawButtonPicture(x + dx, y + dy, picW_, picH_, n, brush, true, false, false);
    };
    switch (look) {
    case ButtonLook::Normal:
        // Greyscale applies only while not hovering; a hovered type 9 lifts the normal picture one
        // pixel up and left instead of using the over picture.
        if (!isOver_) {
            DrawPictureEffect(0, n);
            draw(n, 0, 0, useGreyscale_);
        } else if (st == 9) {
            DrawPictureEffect(-1, n);
            draw(n, -1, -1, false);
        } else if (!o.isNull()) {
            DrawPictureEffect(0, o);
            draw(o, 0, 0, false);
        } else {
            DrawPictureEffect(0, n);
            draw(n, 0, 0, false);
        }
        break;
    case ButtonLook::Pressed:
        // The over picture presses without effects (offset 0 for type 5); types 5 and 9 keep the
        // normal picture in place.
        if (!o.isNull() && st != 9) {
            const int k = st == 5 ? 0 : 1;
            draw(o, k, k, false);
        } else if (st != 5 && st != 9) {
            DrawPictureEffect(1, n);
            draw(n, 1, 1, false);
        } else {
            DrawPictureEffect(0, n);
            draw(n, 0, 0, false);
        }
        break;
    case ButtonLook::Disabled:
        // Type 3 shows a grey copy shifted one pixel; 5 and 6 a shadow silhouette; 9 a lighter
        // shadow; all others an etched highlight-under-shadow pair.
        if (st == 3) {
            draw(n, 1, 1, true);
        } else if (st == 5 || st == 6) {
            silhouette(0, 0, c_.shadow);
        } else if (st == 9) {
            silhouette(0, 0, shift(c_.shadow, 13));
        } else {
            silhouette(1, 1, c_.highlight);
            silhouette(0, 0, c_.shadow);
        }
        break;
    }
    // A position-4 picture covers the caption, so the caption is drawn again on top.
    if (picturePosition_ == 4)
        DrawCaption(captionState_);
}

// ---- drawing ----------------------------------------------------------------

void chameleonButton::DrawButton(int state, bool force)
{
    // A checked checkbox button always shows the pressed look.
    if (checkBoxBehaviour_ && value_)
        state = 2;
    // Unforced calls skip redrawing when state and caption are unchanged; the state compared is
    // the one after the checkbox override.
    if (!force && state == lastState_ && caption_ == lastCaption_)
        return;
    // A button of width or height 0 draws nothing.
    if (h_ <= 0 || w_ <= 0 || !isShown_ || surface_.isNull())
        return;
    lastState_ = state;
    lastCaption_ = caption_;

    // Under scheme 2 hovering swaps backColor_ for backOver_ and rebuilds c_, so the frame,
    // caption and pictures all use the hover shades; both are restored afterwards.
    const bool swapped = isOver_ && colorScheme_ == 2;
    uint32_t savedBack = backColor_;
    if (swapped) {
        backColor_ = backOver_;
        ApplyColorScheme();
    }
    // A disabled button always uses the disabled look, whatever the state.
    const ButtonLook look = !enabled_ ? ButtonLook::Disabled : state == 2 ? ButtonLook::Pressed : ButtonLook::Normal;
    chameleonButtonStyles::paint(*this, look);
    DrawPictures(look);
    if (swapped) {
        backColor_ = savedBack;
        ApplyColorScheme();
    }
    // Only schedules paintEvent, which copies surface_ to the screen.
    update();
}

// ---- life cycle and input ---------------------------------------------------

void chameleonButton::sizeSteps()
{
    // Skipped while the parent backdrop is being captured.
    if (inCapture_)
        return;
    w_ = width();
    h_ = height();
    // The surface is reallocated only on a size change; a zero size leaves it null, so DrawButton
    // returns early.
    if (surface_.size() != QSize(w_, h_))
        surface_ = (w_ > 0 && h_ > 0) ? QImage(w_, h_, QImage::Format_RGB32) : QImage();
    QRect r = rect();
    // Types 7 to 13 inset the focus rectangle by 3, type 14 by 6 on the left and top and 4 on the
    // right and bottom, all others by 4.
    if (buttonType_ >= 7 && buttonType_ <= 13)
        r.adjust(3, 3, -3, -3);
    else if (buttonType_ == 14)
        r.adjust(6, 6, -4, -4);
    else
        r.adjust(4, 4, -4, -4);
    focusRect_ = r;
    CalcTextRects();
    const QRegion region = MakeButtonRegion(buttonType_, w_, h_);
    if (region.isEmpty())
        clearMask();
    else
        setMask(region);
    // A zero height means there is nothing to draw.
    if (h_ != 0)
        DrawButton(0, true);
}

void chameleonButton::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    sizeSteps();
}

void chameleonButton::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The backdrop must exist before the first draw of type 11.
    if (buttonType_ == 11) {
        if (backdrop_.isNull() && w_ > 0 && h_ > 0)
            backdrop_ = QImage(w_, h_, QImage::Format_RGB32);
        CaptureParentBackdrop();
    }
    isShown_ = true;
    // Recomputed on showing so scheme 4 follows the parent's current palette.
    ApplyColorScheme();
    DrawButton(0, true);
}

void chameleonButton::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Until the button is shown again, DrawButton returns early.
    isShown_ = false;
}

void chameleonButton::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Ambient changes: the host's colours or font.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) {
        ApplyColorScheme();
        redrawLast();
    }
}

void chameleonButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // No surface (zero size or no resize yet) paints nothing, and WA_OpaquePaintEvent means Qt
    // fills no background first.
    if (surface_.isNull())
        return;
    p.drawImage(0, 0, surface_);
}

bool chameleonButton::event(QEvent *event)
{
    if (event->type() == QEvent::Shortcut) {
        auto *se = static_cast<QShortcutEvent *>(event);
        if (se->shortcutId() == shortcutId_ && shortcutId_ != 0) {
            // An Alt shortcut counts as a left click, so lastButton_ is set to satisfy clickSteps.
            lastButton_ = 1;
            clickSteps();
            return true;
        }
    }
    return QWidget::event(event);
}

void chameleonButton::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    hasFocus_ = true;
    redrawLast();
}

void chameleonButton::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    hasFocus_ = false;
    redrawLast();
}

void chameleonButton::mousePressEvent(QMouseEvent *event)
{
    short button = input::buttonCode(event->button());
    short sh = input::shiftCode(event->modifiers());
    float x = float(event->position().x()), y = float(event->position().y());
    // A new press cancels any pending double-click suppression.
    afterDblClick_ = false;
    emit MouseDown(button, sh, x, y);
    lastButton_ = button;
    // Button code 2 never shows the pressed look.
    if (button != 2)
        DrawButton(2, false);
}

void chameleonButton::mouseMoveEvent(QMouseEvent *event)
{
    short button = input::buttonsCode(event->buttons());
    short sh = input::shiftCode(event->modifiers());
    float x = float(event->position().x()), y = float(event->position().y());
    emit MouseMove(button, sh, x, y);
    // Only moves with no button or with button 1 alone change the look.
    if (button != 0 && button != 1)
        return;
    const bool over = QApplication::widgetAt(event->globalPosition().toPoint()) == this;
    if (over) {
        // Entering without a button starts the polling timer and emits MouseOver once, as isOver_
        // blocks repeats until overTick clears it.
        if (button == 0 && !isOver_) {
            OverTimer->start();
            isOver_ = true;
            DrawButton(0, true);
            emit MouseOver();
        } else if (button == 1) {
            // Dragging with button 1 over the button draws the pressed look with hover colours,
            // then clears isOver_ again.
            isOver_ = true;
            DrawButton(2, false);
            isOver_ = false;
        }
    } else {
        // Not forced, so this redraws only when the state changed; isOver_ stays set until
        // overTick clears it.
        DrawButton(0, false);
    }
}

void chameleonButton::mouseReleaseEvent(QMouseEvent *event)
{
    short button = input::buttonCode(event->button());
    short sh = input::shiftCode(event->modifiers());
    float x = float(event->position().x()), y = float(event->position().y());
    emit MouseUp(button, sh, x, y);
    if (button != 2)
        DrawButton(0, false);
    // With a mask, a point counts only inside the shaped region, so the cut corners of an ellipse
    // do not click.
    const bool inside = rect().contains(event->position().toPoint()) &&
                        (mask().isEmpty() || mask().contains(event->position().toPoint()));
    const bool wasDblClick = afterDblClick_;
    afterDblClick_ = false;
    // Releasing after a double-click's second press does not click; clickSteps still requires
    // button 1.
    if (inside && !wasDblClick)
        clickSteps();
}

void chameleonButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A non-left double-click, or one after a non-left press, is handled as an ordinary press.
    if (event->button() != Qt::LeftButton || lastButton_ != 1) {
        mousePressEvent(event);
        return;
    }
    // A second press of the left button at 0, 0; its release is not a click.
    short button = 1, sh = 0;
    float x = 0, y = 0;
    emit MouseDown(button, sh, x, y);
    lastButton_ = button;
    if (button != 2)
        DrawButton(2, false);
    afterDblClick_ = true;
}

void chameleonButton::clickSteps()
{
    if (lastButton_ != 1 || !enabled_)
        return;
    // Toggling before the forced draw lets DrawButton turn state 0 into the pressed look when the
    // value is now true.
    if (checkBoxBehaviour_)
        value_ = !value_;
    DrawButton(0, true);
    // repaint paints immediately, so the new look is on screen before Click handlers run.
    repaint();
    emit Click();
}

void chameleonButton::keyPressEvent(QKeyEvent *event)
{
    short code = input::keyCode(event);
    short sh = input::shiftCode(event->modifiers());
    emit KeyDown(code, sh);
    // Only codes 0 to 255 are remembered, so releasing space clicks only if space was the last
    // such key pressed.
    if (code >= 0 && code < 256)
        lastKeyDown_ = code;
    switch (code) {
    case kSpace: DrawButton(2, false); break;
    // Codes 37 and 38 move focus to the previous control, 39 and 40 to the next.
    case 37: case 38: focusNextPrevChild(false); break;
    case 39: case 40: focusNextPrevChild(true); break;
    default: break;
    }
    short ascii = input::keyAscii(event);
    // KeyPress is emitted only for keys with a nonzero character code.
    if (ascii != 0)
        emit KeyPress(ascii);
}

void chameleonButton::keyReleaseEvent(QKeyEvent *event)
{
    // Auto-repeat releases are ignored, so holding space gives one click on the real release.
    if (event->isAutoRepeat())
        return;
    short code = input::keyCode(event);
    short sh = input::shiftCode(event->modifiers());
    emit KeyUp(code, sh);
    if (lastKeyDown_ == kSpace && code == kSpace) {
        if (checkBoxBehaviour_)
            value_ = !value_;
        DrawButton(0, false);
        repaint();
        emit Click();
    }
}

void chameleonButton::overTick()
{
    // While the cursor stays over the button the timer keeps running; on leaving, hover ends with
    // a forced normal draw and MouseOut.
    if (IsCursorOver())
        return;
    OverTimer->stop();
    isOver_ = false;
    DrawButton(0, true);
    emit MouseOut();
}
