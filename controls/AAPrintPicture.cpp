/*
 * Lays one picture out on a page-sized image in screen pixels, shows that image as the widget's
 * face, and prints it through the shared printer. ComposePrintPage first applies the orientation
 * and paper to the printer and reads its margins. It then takes the margins, scaled from printer
 * resolution, off the paper size and places the picture by Align into picPrint_. PrintPicture
 * scales that image back up to printer resolution for each copy. Setters emit PropertyChanged, and
 * ReadProperties and WriteProperties persist the same properties with the defaults InitProperties
 * sets.
 */
#include "controls/AAPrintPicture.h"
#include "platform/forms/Numbers.h"
#include "platform/forms/PropertyBag.h"
#include "platform/forms/SystemColors.h"
#include "platform/printing/Printer.h"

#include <QPageSize>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

AAPrintPicture::AAPrintPicture(QWidget *parent) : QWidget(parent) { InitProperties(); }

// A DPI that is zero or negative falls back to 96, so scale and millimetre conversions never
// divide by zero.
int AAPrintPicture::screenDpi() const { return logicalDpiX() > 0 ? logicalDpiX() : 96; }

// ---- printer --------------------------------------------------------------

void AAPrintPicture::GetPrinterMargin()
{
    auto &printer = printing::Printer::instance();
    printer.setDeviceName(defultPrinter_); // no match keeps the current printer
    // PaperSize 0 is a custom sheet of PaperWidth by PaperHeight millimetres, and 1 to 3 are A5,
    // A4 and A3; any other value keeps the printer's current page size.
    switch (paperSize_) {
    case 0: printer.setPaperMillimetres(paperWidth_, paperHeight_); break;
    case 1: printer.setPageSize(QPageSize(QPageSize::A5)); break;
    case 2: printer.setPageSize(QPageSize(QPageSize::A4)); break;
    case 3: printer.setPageSize(QPageSize(QPageSize::A3)); break;
    default: break;
    }
    // The margins are read only after device and page size are set, so they belong to that paper.
    top_ = printer.marginTop();
    left_ = printer.marginLeft();
    right_ = printer.marginRight();
    bottom_ = printer.marginBottom();
    emit MarginReaded(left_, top_, right_, bottom_);
}

void AAPrintPicture::GetPaperWH(int16_t &width, int16_t &height) const
{
    // These sizes are the same as the cases in GetPrinterMargin. ComposePrintPage starts both
    // outputs at 0, so an unknown PaperSize gives a zero-sized paper, which the clamp below turns
    // into a 1 x 1 page.
    switch (paperSize_) {
    case 0: width = paperWidth_; height = paperHeight_; break;
    case 1: width = 148; height = 210; break;
    case 2: width = 210; height = 297; break;
    case 3: width = 297; height = 420; break;
    default: break;
    }
}

void AAPrintPicture::Hvprinter(bool Hvprint)
{
    // The flag is stored as well, because ComposePrintPage applies it to the printer again before
    // every composition.
    printing::Printer::instance().setLandscape(Hvprint);
    landscapeFlag_ = Hvprint;
}

// ---- composing -------------------------------------------------------------

QImage AAPrintPicture::ComposePrintPage()
{
    // The sheet is turned before its margins are read: they follow it.
    Hvprinter(landscapeFlag_);
    GetPrinterMargin();
    int16_t w = 0, h = 0;
    GetPaperWH(w, h);
    // The paper is given upright; a landscape page lies on its side.
    if (landscapeFlag_)
        std::swap(w, h);
    const double dpi = screenDpi();
    // Margins are printer pixels: taken off the page at the screen's scale.
    const double scale = dpi / std::max(1, printing::Printer::instance().resolution());
    // Guarding the resolution with max(1, ...) avoids a zero divisor. For example, a 600 dpi
    // printer with a 96 dpi screen gives a scale of 0.16, so margins of 100 + 100 printer pixels
    // take 32 screen pixels off the width.
    int pw = printing::mmToPixels(w, dpi) - forms::roundEven((left_ + right_) * scale);
    int ph = printing::mmToPixels(h, dpi) - forms::roundEven((top_ + bottom_) * scale);
    // Margins wider than the paper would give zero or negative sizes; at least one pixel keeps the
    // page image non-null.
    pw = std::max(pw, 1);
    ph = std::max(ph, 1);
    const int pwid = picture_.width(), phei = picture_.height();

    int x = 0, y = 0;
    // dx and dy are negative when the picture is larger than the page, so right or bottom
    // alignment moves it past the top-left corner and the page crops it.
    const int dx = pw - pwid, dy = ph - phei;
    // Halves round down.
    auto half = [](int v) { return static_cast<int>(std::floor(v / 2.0)); };
    // Align is a 3 x 3 grid read row by row: 0 to 2 top left, centre and right; 3 to 5 middle; 6
    // to 8 bottom. For example, with a 300-pixel page, a 100-pixel picture and Align 4, x becomes
    // 100.
    switch (align_) {
    case 0: break;
    case 1: x = half(dx); break;
    case 2: x = dx; break;
    case 3: y = half(dy); break;
    case 4: x = half(dx); y = half(dy); break;
    case 5: x = dx; y = half(dy); break;
    case 6: y = dy; break;
    case 7: x = half(dx); y = dy; break;
    case 8: x = dx; y = dy; break;
    default: break;
    }

    picPrint_ = QImage(pw, ph, QImage::Format_RGB32);
    picPrint_.fill(forms::toQColor(backColor_));
    QPainter p(&picPrint_);
    if (!picture_.isNull()) {
        // Stretch scales the picture to the whole page without keeping its proportions, while
        // pictureRect_ and the border still use the aligned rectangle.
        if (stretch_)
            p.drawImage(QRect(0, 0, pw, ph), picture_);
        else
            p.drawImage(QRect(x, y, pwid, phei), picture_);
    }
    pictureRect_ = QRect(x, y, pwid, phei);
    if (showBorder_) {
        p.setPen(forms::toQColor(borderColor_));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(x, y, pwid, phei));
    }
    p.end();
    // Repaints the face with the page just composed.
    update();
    return picPrint_;
}

QImage AAPrintPicture::GetPreview() { return ComposePrintPage(); }

bool AAPrintPicture::PrintPicture()
{
    const QImage page = ComposePrintPage();
    auto &printer = printing::Printer::instance();
    // The page image is printed at its own physical size.
    const double scale = double(printer.resolution()) / screenDpi();
    const QSize size(forms::roundEven(page.width() * scale), forms::roundEven(page.height() * scale));
    bool ok = true;
    // printImage runs before the && with ok, so every copy is attempted even after one fails. A
    // Copies value of zero or less prints nothing and returns true.
    for (int copy = 1; copy <= copies_; ++copy)
        ok = printer.printImage(page, QPoint(left_, top_), size) && ok;
    return ok;
}

void AAPrintPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The face is the last page, stretched to the widget's size; before any composition only the
    // window colour shows.
    p.fillRect(rect(), palette().window());
    if (!picPrint_.isNull())
        p.drawImage(rect(), picPrint_);
}

// ---- properties -------------------------------------------------------------

#define AA_LET(setter, member, type, name)                                                                   \
    void AAPrintPicture::setter(type v)                                                                      \
    {                                                                                                        \
        member = v;                                                                                          \
        emit PropertyChanged(QStringLiteral(name));                                                          \
    }
// Each setter stores the value and emits the property's name, even when the value is unchanged;
// nothing is recomposed until the next preview or print.
AA_LET(setAlign, align_, int32_t, "Align")
AA_LET(setPicture, picture_, const QImage &, "Picture")
AA_LET(setBackColor, backColor_, uint32_t, "BackColor")
AA_LET(setBorderColor, borderColor_, uint32_t, "BorderColor")
AA_LET(setShowBorder, showBorder_, bool, "ShowBorder")
AA_LET(setDefultPrinter, defultPrinter_, const QString &, "DefultPrinter")
AA_LET(setPaperSize, paperSize_, int32_t, "PaperSize")
AA_LET(setPaperWidth, paperWidth_, int16_t, "PaperWidth")
AA_LET(setPaperHeight, paperHeight_, int16_t, "PaperHeight")
AA_LET(setStretch, stretch_, bool, "Stretch")
AA_LET(setCopies, copies_, int16_t, "Copies")
#undef AA_LET

void AAPrintPicture::InitProperties()
{
    // These match the member initialisers and the defaults used in ReadProperties and
    // WriteProperties.
    align_ = 4;
    picture_ = QImage();
    backColor_ = 0xFFFFFF;
    borderColor_ = 0;
    showBorder_ = true;
    defultPrinter_.clear();
    paperSize_ = 2;
    paperWidth_ = 210;
    paperHeight_ = 297;
    stretch_ = false;
    copies_ = 1;
}

void AAPrintPicture::ReadProperties(const forms::PropertyBag &bag)
{
    align_ = bag.ReadProperty(QStringLiteral("Align"), 4).toInt();
    picture_ = bag.ReadProperty(QStringLiteral("Picture"), QImage()).value<QImage>();
    backColor_ = bag.ReadProperty(QStringLiteral("BackColor"), 0xFFFFFFu).toUInt();
    borderColor_ = bag.ReadProperty(QStringLiteral("BorderColor"), 0u).toUInt();
    showBorder_ = bag.ReadProperty(QStringLiteral("ShowBorder"), true).toBool();
    // The bag stores the printer under "Printer", while the setter reports it as "DefultPrinter".
    defultPrinter_ = bag.ReadProperty(QStringLiteral("Printer"), QString()).toString();
    paperSize_ = bag.ReadProperty(QStringLiteral("PaperSize"), 2).toInt();
    // The values are cast to int16_t, so stored values outside the 16-bit range are truncated.
    paperWidth_ = static_cast<int16_t>(bag.ReadProperty(QStringLiteral("PaperWidth"), 210).toInt());
    paperHeight_ = static_cast<int16_t>(bag.ReadProperty(QStringLiteral("PaperHeight"), 297).toInt());
    stretch_ = bag.ReadProperty(QStringLiteral("Stretch"), false).toBool();
    copies_ = static_cast<int16_t>(bag.ReadProperty(QStringLiteral("Copies"), 1).toInt());
}

void AAPrintPicture::WriteProperties(forms::PropertyBag &bag) const
{
    bag.WriteProperty(QStringLiteral("Align"), align_, 4);
    // A null picture is not written; reading it back then falls to the null-image default.
    if (!picture_.isNull())
        bag.WriteProperty(QStringLiteral("Picture"), picture_);
    bag.WriteProperty(QStringLiteral("BackColor"), backColor_, 0xFFFFFFu);
    bag.WriteProperty(QStringLiteral("BorderColor"), borderColor_, 0u);
    bag.WriteProperty(QStringLiteral("ShowBorder"), showBorder_, true);
    bag.WriteProperty(QStringLiteral("Printer"), defultPrinter_, QString());
    bag.WriteProperty(QStringLiteral("PaperSize"), paperSize_, 2);
    bag.WriteProperty(QStringLiteral("PaperWidth"), static_cast<int>(paperWidth_), 210);
    bag.WriteProperty(QStringLiteral("PaperHeight"), static_cast<int>(paperHeight_), 297);
    bag.WriteProperty(QStringLiteral("Stretch"), stretch_, false);
    bag.WriteProperty(QStringLiteral("Copies"), static_cast<int>(copies_), 1);
}
