/*
 * Rotates the main pane's picture by a whole number of degrees, filling the uncovered area with a
 * chosen colour. The colour button runs a colour dialog seeded with dlgColor_ and passes the
 * result to setSwatch, which stores it in swatch_. Apply parses the angle, rotates a temporary
 * ImageControl loaded with the pane's picture, and writes the result back before closing.
 */
#include "viewer/dialogs/frmRotate.h"

#include "viewer/dialogs/DialogHost.h"
#include "controls/ICDLG_ColorDialogHandler.h"
#include "platform/imagecontrol/ImageControl.h"
#include "controls/chameleonButton.h"
#include "platform/forms/Error.h"
#include "platform/forms/Events.h"
#include "platform/forms/Numbers.h"
#include "platform/forms/Responder.h"
#include "platform/forms/SystemColors.h"
#include "platform/gdi/StdPicture.h"
#include "controls/qrxPicViewer.h"

#include <QLabel>
#include <QLineEdit>
#include <cmath>
#include <new>

frmRotate::frmRotate()
    : ViewerDialog(QStringLiteral("frmRotate"), QStringLiteral("Rotate Canvas"), QSize(409, 260), {true, ResetOnLoad})
{
}

void frmRotate::buildControls(QWidget *body)
{
    Image1 = addBanner(body, QStringLiteral("Image1"), -18, 0);
    lblAngle = addLabel(body, QStringLiteral("lblAngle"),
                        QStringLiteral("Rotation angle (use minus for clockwise direction)"), QRect(24, 96, 361, 16));
    edAngle = addTextBox(body, QStringLiteral("edAngle"), QStringLiteral("0"), QRect(24, 118, 81, 22));
    lblDeg = addLabel(body, QStringLiteral("lblDeg"), QStringLiteral("Degrees"), QRect(112, 122, 80, 16));
    sColor = new QLabel(body);
    sColor->setObjectName(QStringLiteral("sColor"));
    sColor->setFrameShape(QFrame::Box);
    sColor->setAutoFillBackground(true);
    sColor->setGeometry(24, 156, 33, 25);
    btnColor = addButton(body, QStringLiteral("btnColor"), QStringLiteral("Select rotation background color"),
                         QRect(64, 156, 241, 25));
    Label1 = addLabel(body, QStringLiteral("Label1"), QString(), QRect(24, 188, 361, 16));
    btnOK = addButton(body, QStringLiteral("btnOK"), QStringLiteral("&Apply"), QRect(192, 220, 89, 25));
    btnCancel = addButton(body, QStringLiteral("btnCancel"), QStringLiteral("&Cancel"), QRect(296, 220, 89, 25));
    // Paints the box with the colour already kept, so it matches what Apply will use.
    setSwatch(swatch_);
    onClick(btnColor, [this] { btnColor_Click(); });
    onClick(btnOK, [this] { btnOK_Click(); });
    onClick(btnCancel, [this] { Unload(); });
    setDefaultButtons({btnOK});
}

void frmRotate::setSwatch(uint32_t colour)
{
    // swatch_ is the background colour RotateImage receives; the box only displays it.
    swatch_ = colour;
    QPalette p = sColor->palette();
    p.setColor(QPalette::Window, forms::toQColor(colour));
    sColor->setPalette(p);
}

void frmRotate::btnColor_Click()
{
    ICDLG_ColorDialogHandler dlg;
    dlg.Init(static_cast<int32_t>(dlgColor_), QString(), 0, 0);
    if (dlg.Show())
        dlgColor_ = static_cast<uint32_t>(dlg.SelectedColour());
    // After a cancel the dialog's previous colour comes back.
    setSwatch(dlgColor_);
}

void frmRotate::btnOK_Click()
{
    bool ok = false;
    const double v = forms::parseNumber(edAngle->text(), &ok);
    // The bound keeps the rounded value inside int32_t. An entry that is not a number, is
    // infinite, or is too large keeps the dialog open.
    if (!ok || !std::isfinite(v) || std::fabs(v) > 2147483647.0) {
        forms::MsgBox(QStringLiteral("Please type the angle as a number of degrees."), forms::vbExclamation);
        return;
    }
    // Whole turns change nothing.
    const int32_t angle = forms::roundEven(v) % 360;
    qrxPicViewer *pane = dialogHost() ? dialogHost()->mainPane() : nullptr;
    // With no pane or no picture, nothing is rotated and the dialog just closes.
    if (pane && pane->Picture() && !pane->Picture()->isNull()) {
        forms::Hourglass busy;
        ImageControl control;
        // On either failure the message shows and the dialog stays open with the pane untouched,
        // since the pane is only set after RotateImage returns.
        try {
            control.setImage(pane->Picture()->toImage());
            control.RotateImage(angle, swatch_);
        } catch (const forms::Error &e) {
            forms::MsgBox(e.description(), forms::vbExclamation);
            return;
        } catch (const std::bad_alloc &) {
            forms::MsgBox(QStringLiteral("There is not enough memory to rotate the picture."), forms::vbExclamation);
            return;
        }
        pane->setPicture(std::make_shared<gdi::StdPicture>(gdi::StdPicture::fromImage(control.image())));
    }
    Unload();
}
