/*
 * Resizes the main pane's picture to a typed width and height. Form_Load seeds the boxes from the
 * sizes last saved in the config, or from ResizeWidth and ResizeHeight when either saved value is
 * unusable. While Keep Aspect Ratio is ticked, each edit recomputes the other box from the ratio
 * of those two globals. OK checks the size, stretches the picture with halftone blitting, stores
 * the new size in the globals and clears ResizeCancelled; Cancel sets it. Form_Unload writes the
 * boxes' text back to the config.
 */
#include "viewer/dialogs/Form4.h"

#include "viewer/dialogs/DialogHost.h"
#include "controls/LanguageTable.h"
#include "controls/chameleonButton.h"
#include "platform/forms/Events.h"
#include "platform/forms/Numbers.h"
#include "platform/forms/Responder.h"
#include "platform/forms/Log.h"
#include "platform/forms/ResumeNext.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/StdPicture.h"
#include "platform/profile/ConfigFile.h"
#include "controls/qrxPicViewer.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <cmath>
#include <new>

namespace {

// A settings value as a 16-bit whole number; 0 when it is none.
int16_t whole16(const QString &text)
{
    bool ok = false;
    const double v = forms::parseNumber(text, &ok);
    // Text that is unparsable, infinite or out of range gives 0, which Form_Load reads as no saved
    // size; "120" gives 120 and "abc" gives 0.
    if (!ok || !std::isfinite(v) || v < -32768.5 || v > 32767.5)
        return 0;
    return forms::roundEven16(v);
}

} // namespace

Form4::Form4()
    : ViewerDialog(QStringLiteral("Form4"), QStringLiteral("Resize Images"), QSize(393, 290), {true, ResetOnLoad})
{
}

void Form4::buildControls(QWidget *body)
{
    Image1 = addBanner(body, QStringLiteral("Image1"), -26, 0);
    Label2 = addLabel(body, QStringLiteral("Label2"), QStringLiteral("This will resize the actual image "),
                      QRect(16, 88, 361, 16));
    lblWidth = addLabel(body, QStringLiteral("lblWidth"), QStringLiteral("Width:"), QRect(40, 118, 60, 16));
    txtWidth = addTextBox(body, QStringLiteral("txtWidth"), QString(), QRect(104, 114, 73, 22));
    Label1_0 = addLabel(body, QStringLiteral("Label1_0"), QStringLiteral("pixel"), QRect(184, 118, 50, 16));
    lblHeight = addLabel(body, QStringLiteral("lblHeight"), QStringLiteral("Height:"), QRect(40, 148, 60, 16));
    txtHeight = addTextBox(body, QStringLiteral("txtHeight"), QString(), QRect(104, 144, 73, 22));
    Label1_1 = addLabel(body, QStringLiteral("Label1_1"), QStringLiteral("pixel"), QRect(184, 148, 50, 16));
    chkKeepProportions = new QCheckBox(QStringLiteral("&Keep Aspect Ratio"), body);
    chkKeepProportions->setObjectName(QStringLiteral("chkKeepProportions"));
    chkKeepProportions->setGeometry(40, 176, 200, 20);
    chkKeepProportions->setChecked(true);
    Label3 = addLabel(body, QStringLiteral("Label3"),
                      QStringLiteral("This operation will change the size of the image but not the image format size"),
                      QRect(16, 204, 361, 32));
    cmdOK = addButton(body, QStringLiteral("cmdOK"), QStringLiteral("&Ok"), QRect(88, 250, 89, 25));
    cmdCancel = addButton(body, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"), QRect(192, 250, 89, 25));
    Helpbutton = addButton(body, QStringLiteral("Helpbutton"), QStringLiteral("&Help"), QRect(296, 250, 89, 25));
    for (QLineEdit *box : {txtWidth, txtHeight}) {
        // Four characters cap a typed size at 9999.
        box->setMaxLength(4);
        useFocusColours(box);
        box->installEventFilter(this);
    }
    connect(txtWidth, &QLineEdit::textChanged, this, [this] { fillIn(true); });
    connect(txtHeight, &QLineEdit::textChanged, this, [this] { fillIn(false); });
    onClick(cmdOK, [this] { cmdOK_Click(); });
    onMouseUp(cmdCancel, [this](int) { cmdCancel_MouseUp(); });
    onMouseUp(Helpbutton, [](int) { ShowHelp(); });
    setDefaultButtons({cmdOK});
}

void Form4::ApplyLanguage()
{
    ViewerDialog::ApplyLanguage();
    Label1_1->setText(Label1_0->text());
}

void Form4::Form_Load()
{
    if (DialogHost *host = dialogHost())
        host->StopSlideAll();
    const int16_t h = whole16(config::ReadConfigValue(config::kSection, config::keys::sacleh));
    const int16_t w = whole16(config::ReadConfigValue(config::kSection, config::keys::saclew));
    // Non-negative values get a leading space, so 640 becomes " 640" while -5 stays "-5".
    auto spaced = [](int v) { return v >= 0 ? QStringLiteral(" %1").arg(v) : QString::number(v); };
    // If either saved value is 0, both boxes take the caller's size, so a saved width is never
    // paired with the caller's height. Setting the height last also triggers fillIn, which, with
    // the box ticked, rewrites the width from the height.
    if (h == 0 || w == 0) {
        txtWidth->setText(QString::number(ResizeWidth));
        txtHeight->setText(QString::number(ResizeHeight));
    } else {
        txtWidth->setText(spaced(w));
        txtHeight->setText(spaced(h));
    }
}

void Form4::fillIn(bool widthChanged)
{
    // The recalculation is skipped when keeping the ratio is off, or when this box is being
    // written by the other box's fillIn.
    if (!chkKeepProportions->isChecked() || (widthChanged ? fillingHeight_ : fillingWidth_))
        return;
    bool ok = false;
    const double v = forms::parseNumber((widthChanged ? txtWidth : txtHeight)->text(), &ok);
    // The ratio comes from the caller's globals, not from the other box's current text.
    const double from = widthChanged ? ResizeWidth : ResizeHeight, to = widthChanged ? ResizeHeight : ResizeWidth;
    if (!ok || from == 0)
        return;
    // With 800 x 600, typing 400 in the width gives 400 / 800 * 600 = 300 in the height.
    const double other = v / from * to;
    if (!std::isfinite(other) || other < -32768.5 || other > 32767.5)
        return;
    // The flag marks this box as the writer, so the other box's textChanged call to fillIn returns
    // at once instead of writing back.
    bool &mark = widthChanged ? fillingWidth_ : fillingHeight_;
    mark = true;
    (widthChanged ? txtHeight : txtWidth)->setText(QString::number(forms::roundEven16(other)));
    mark = false;
}

bool Form4::Form_KeyDown(int KeyCode, int Shift)
{
    if (Shift != 2)
        return false;
    switch (KeyCode) {
    case 68: cmdOK_Click(); return true;  // Ctrl+D
    case 67: Unload(); return true;       // Ctrl+C
    case 72: ShowHelp(); return true;     // Ctrl+H
    default: return false;
    }
}

void Form4::cmdOK_Click()
{
    // An empty box returns here without closing the dialog or showing a message.
    if (txtWidth->text().trimmed().isEmpty() || txtHeight->text().trimmed().isEmpty())
        return;
    bool okW = false, okH = false;
    const double w = forms::parseNumber(txtWidth->text(), &okW), h = forms::parseNumber(txtHeight->text(), &okH);
    // Text that does not parse becomes 0, and a value such as "0.4" rounds to 0, so both cases
    // meet the message below.
    const int32_t width = okW ? forms::roundEvenClamp(w, -1, INT32_MAX) : 0;
    const int32_t height = okH ? forms::roundEvenClamp(h, -1, INT32_MAX) : 0;
    if (width <= 0 || height <= 0) {
        forms::MsgBox(QStringLiteral("Please type a width and a height of at least one pixel."), forms::vbExclamation);
        return;
    }
    // The product is taken in 64 bits; 9999 x 9999 is 99,980,001, which is above the 67,108,864 of
    // kMaxPixels and is refused.
    if (int64_t(width) * height > kMaxPixels) {
        forms::MsgBox(QStringLiteral("A picture of %1 x %2 pixels is too large.").arg(width).arg(height),
                      forms::vbExclamation);
        return;
    }
    // Without a pane or a picture no resize happens, but the size is still stored and the dialog
    // still closes.
    qrxPicViewer *pane = dialogHost() ? dialogHost()->mainPane() : nullptr;
    QImage resized;
    if (pane && pane->Picture() && !pane->Picture()->isNull()) {
        forms::Hourglass busy;
        resized = halftoneResize(*pane->Picture(), width, height);
        // A null result means the resize failed; the dialog stays open and the globals are left
        // unchanged.
        if (resized.isNull()) {
            forms::MsgBox(QStringLiteral("There is not enough memory to resize the picture."), forms::vbExclamation);
            return;
        }
    }
    ResizeWidth = width;
    ResizeHeight = height;
    ResizeCancelled = false;
    Unload();
    if (!resized.isNull())
        pane->setPicture(std::make_shared<gdi::StdPicture>(gdi::StdPicture::fromImage(resized)));
}

void Form4::cmdCancel_MouseUp()
{
    ResizeCancelled = true;
    Unload();
}

void Form4::Form_Unload()
{
    // The raw text is stored, including any leading space put there by Form_Load.
    config::WriteConfigValueOrLog(txtHeight->text(), config::keys::sacleh, lcViewer());
    config::WriteConfigValueOrLog(txtWidth->text(), config::keys::saclew, lcViewer());
}

QImage Form4::halftoneResize(const gdi::StdPicture &picture, int width, int height)
{
    if (picture.isNull() || width <= 0 || height <= 0)
        return QImage();
    gdi::HBITMAP target = gdi::CreateCompatibleBitmap(nullptr, width, height);
    if (!target)
        return QImage();
    gdi::HDC src = gdi::CreateCompatibleDC(nullptr);
    gdi::HDC dst = gdi::CreateCompatibleDC(nullptr);
    // The previous selections are kept so each context gets its own object back before the bitmap
    // and the contexts are deleted.
    gdi::HBITMAP oldSrc = gdi::SelectObject(src, picture.Handle());
    gdi::HBITMAP oldDst = gdi::SelectObject(dst, target);
    // Halftone mode averages source pixels into each target pixel instead of dropping them.
    gdi::SetStretchBltMode(dst, gdi::HALFTONE);
    gdi::StretchBlt(dst, 0, 0, width, height, src, 0, 0, picture.width(), picture.height(), gdi::SRCCOPY);
    QImage out;
    // An allocation failure while converting is logged and leaves out null, so callers see a
    // failure; the cleanup below runs either way.
    try {
        out = gdi::toImage(target);
    } catch (const std::bad_alloc &e) {
        forms::logSwallowed(lcViewer(), e);
    }
    gdi::SelectObject(dst, oldDst);
    gdi::SelectObject(src, oldSrc);
    gdi::DeleteObject(target);
    gdi::DeleteDC(dst);
    gdi::DeleteDC(src);
    return out;
}
