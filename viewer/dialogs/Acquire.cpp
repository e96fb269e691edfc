/*
 * Builds the scan dialog's controls and wires its buttons. Command1 lists the scanners and sets
 * the current source. Command2 scans into scanned_ and the preview. Command3 hands scanned_ to the
 * host's main pane, then unloads. While scanning_ is set, the buttons return early, and Cancel,
 * Escape and the close box only set cancelScan_, which the scan's callback reads to stop.
 * Form_Load clears scanned_ and disables Finish, so Finish has something to hand over only after a
 * scan that produced an image.
 */
#include "viewer/dialogs/Acquire.h"

#include "viewer/dialogs/DialogHost.h"
#include "platform/forms/Events.h"
#include "platform/forms/Responder.h"
#include "controls/qrxPicViewer.h"
#include "platform/scanning/Scanner.h"

#include <QCloseEvent>
#include <QLabel>
#include "controls/chameleonButton.h"

Acquire::Acquire() : ViewerDialog(QStringLiteral("Acquire"), QStringLiteral("Acqire"), QSize(451, 420), {true, ResetOnLoad | ResetOnActivate})
{
}

void Acquire::buildControls(QWidget *body)
{
    Image1 = new QLabel(body);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 445, 79);
    Image1->setPixmap(QPixmap(QStringLiteral(":/dialogs/banner.png")));
    Label1 = addLabel(body, QStringLiteral("Label1"), QString(), QRect(0, 80, 451, 60));
    Label2 = addLabel(body, QStringLiteral("Label2"),
                      QStringLiteral("This wizard helps you copy pictures from you camera, scanner, or other device "
                                     "to you computer. Note: You may require DirectX and QuickTime in order to copy "
                                     "and\nview you audio or video files."),
                      QRect(8, 82, 435, 60));
    Label5 = addLabel(body, QStringLiteral("Label5"), QStringLiteral("   Input"), QRect(8, 144, 300, 16));
    QFont bold = Label5->font();
    bold.setBold(true);
    Label5->setFont(bold);
    qrxPiScroll1 = new qrxPicViewer(body);
    qrxPiScroll1->setObjectName(QStringLiteral("qrxPiScroll1"));
    qrxPiScroll1->setGeometry(8, 164, 300, 240);
    Command1 = addButton(body, QStringLiteral("Command1"), QStringLiteral("&Selection"), QRect(320, 164, 122, 27));
    Command2 = addButton(body, QStringLiteral("Command2"), QStringLiteral("&Input"), QRect(320, 197, 122, 27));
    Command3 = addButton(body, QStringLiteral("Command3"), QStringLiteral("&Finish"), QRect(320, 230, 122, 27));
    Cancel = addButton(body, QStringLiteral("Cancel"), QStringLiteral("&Cancel"), QRect(320, 296, 122, 27));
    Help = addButton(body, QStringLiteral("Help"), QStringLiteral("&Help"), QRect(320, 329, 122, 27));
    Image4 = new QLabel(body);
    Image4->setObjectName(QStringLiteral("Image4"));
    Image4->setGeometry(340, 374, 83, 28);
    Image4->setPixmap(QPixmap(QStringLiteral(":/dialogs/acquire-dots.png")));

    // The mouse-up handlers ignore the int argument; Command3 is wired to click instead.
    onMouseUp(Command1, [this](int) { Command1_MouseUp(); });
    onMouseUp(Command2, [this](int) { Command2_MouseUp(); });
    onClick(Command3, [this] { Command3_Click(); });
    onMouseUp(Cancel, [this](int) { Cancel_MouseUp(); });
    onMouseUp(Help, [](int) { ShowHelp(); });
}

void Acquire::Form_Load()
{
    qrxPiScroll1->setBestFitMode(true);
    // Nothing to hand over until a scan worked.
    Command3->setEnabled(false);
    scanned_ = QImage();
}

void Acquire::Command1_MouseUp()
{
    if (scanning_)
        return;
    QString error;
    QList<scanning::Device> found;
    {
        // busy lives only for the device query, so it ends before any message box or the chooser
        // opens.
        forms::Hourglass busy;
        found = scanning::devices(&error);
    }
    if (found.isEmpty()) {
        // An empty error text gives the bare message; otherwise the error is appended after a
        // colon.
        forms::MsgBox(error.isEmpty() ? QStringLiteral("No scanner was found.")
                                      : QStringLiteral("No scanner was found: %1").arg(error),
                      forms::vbExclamation);
        return;
    }
    QStringList items;
    // Stays 0 when no device matches the current source; if several match, the last one wins.
    int current = 0;
    for (int i = 0; i < found.size(); ++i) {
        items << QStringLiteral("%1 - %2").arg(found[i].name, found[i].label);
        if (found[i].name == scanning::currentSource())
            current = i;
    }
    const int chosen = forms::responder().chooseItem(QStringLiteral("Select Source"),
                                                     QStringLiteral("Sources:"), items, current);
    // A negative or out-of-range answer leaves the current source unchanged.
    if (chosen >= 0 && chosen < found.size())
        scanning::setCurrentSource(found[chosen].name);
}

void Acquire::Command2_MouseUp()
{
    // DoEvents in the scan callback can deliver another click; this return keeps a second scan
    // from starting inside the first.
    if (scanning_)
        return;
    forms::ReentryGuard guard(scanning_);
    // Reset so a cancel left over from an earlier scan does not stop this one.
    cancelScan_ = false;
    scanning::ScanResult result;
    // The scan lets pending events run: the program may be asked to end.
    const forms::LoopGuard after{this};
    {
        forms::Hourglass busy;
        // Called during the scan: it runs pending events, then returns false to stop once the
        // dialog no longer stands or cancelScan_ was set by Cancel, Escape or the close box.
        result = scanning::scan(scanning::currentSource(), [this, &after] {
            forms::DoEvents();
            return after.stands() && !cancelScan_;
        });
    }
    // If the dialog went away during the scan, nothing more is touched, not even a message box.
    if (!after.stands())
        return;
    if (result.image.isNull()) {
        // The preview and the main window stay as they were.
        forms::MsgBox(result.cancelled ? QStringLiteral("The scan was cancelled. Nothing was changed.")
                                       : QStringLiteral("The scan failed: %1. Nothing was changed.").arg(result.error),
                      forms::vbExclamation);
        return;
    }
    // Kept so Finish hands over exactly the image shown in the preview.
    scanned_ = result.image;
    qrxPiScroll1->setPicture(std::make_shared<gdi::StdPicture>(gdi::StdPicture::fromImage(scanned_)));
    Command3->setEnabled(true);
}

void Acquire::Command3_Click()
{
    // Ignored during a scan and before any scan produced an image.
    if (scanning_ || scanned_.isNull())
        return;
    // With no host installed nothing is handed over, but the dialog still unloads.
    if (DialogHost *host = dialogHost()) {
        // Called before the main pane's picture is replaced.
        host->SaveUndoPicture();
        if (qrxPicViewer *pane = host->mainPane())
            pane->setPicture(std::make_shared<gdi::StdPicture>(gdi::StdPicture::fromImage(scanned_)));
    }
    Unload();
}

void Acquire::Cancel_MouseUp()
{
    // During a scan this only raises the flag; the callback sees it on its next call and the
    // dialog stays open.
    if (scanning_)
        cancelScan_ = true;
    else
        Unload();
}

void Acquire::EscapeKey()
{
    // Escape behaves exactly as the Cancel button.
    Cancel_MouseUp();
}

void Acquire::closeEvent(QCloseEvent *e)
{
    // The close box during a scan stops the scan; the dialog stays.
    if (scanning_) {
        cancelScan_ = true;
        // Ignoring the event keeps the window open until the scan returns.
        e->ignore();
        return;
    }
    // Outside a scan the base class handles the close.
    ViewerDialog::closeEvent(e);
}
