/*
 * Frames the main pane's picture with tiles of a style the user picks from the thumbnails of the
 * Frame folder. Form_Load copies the pane's picture into source_ and restores the stored width;
 * the first show after a load builds the gallery. ThumbClick takes the style code from the chosen
 * file name. Preview composes from source_ into the pane, and Restore puts source_ back, so frames
 * never pile up. Apply previews, saves the redo picture and closes; Cancel restores and closes;
 * the slider value is stored on unload.
 */
#include "viewer/dialogs/FrmBord.h"

#include "viewer/dialogs/DialogHost.h"
#include "viewer/dialogs/Form4.h"
#include "viewer/thumbnails/ThumbNailList.h"
#include "controls/chameleonButton.h"
#include "platform/codecs/PictureLoader.h"
#include "platform/forms/Error.h"
#include "platform/forms/Events.h"
#include "platform/forms/Numbers.h"
#include "platform/forms/Log.h"
#include "platform/forms/ResumeNext.h"
#include "platform/gdi/StdPicture.h"
#include "platform/paths/ProgramFolder.h"
#include "platform/profile/ConfigFile.h"
#include "controls/qrxPicViewer.h"
#include "controls/qrxSlider.h"
#include "platform/shell/PathText.h"

#include <QLabel>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

void showInPane(const QImage &img)
{
    // Does nothing without a host pane or with a null image, so an empty source_ leaves the pane
    // alone.
    if (qrxPicViewer *pane = dialogHost() ? dialogHost()->mainPane() : nullptr)
        if (!img.isNull())
            pane->setPicture(std::make_shared<gdi::StdPicture>(gdi::StdPicture::fromImage(img)));
}

} // namespace

FrmBord::FrmBord()
    : ViewerDialog(QStringLiteral("FrmBord"), QStringLiteral("Photo Frames"), QSize(558, 456),
                   {true, ResetOnActivate | ResetOnUnload})
{
}

QString FrmBord::frameFolder()
{
    return paths::assetPath(QStringLiteral("Frame"));
}

QImage FrmBord::ComposeFrame(const QImage &source, int w, const QString &code, const QString &folder)
{
    if (source.isNull())
        return source;
    // An out-of-range width is clamped: 50 draws a 35-pixel band.
    w = std::clamp(w, kMinWidth, kMaxWidth);
    // Painting goes on an RGB32 copy, so source is untouched and indexed pictures, which QPainter
    // cannot paint on, still work.
    QImage out = source.convertToFormat(QImage::Format_RGB32);
    const int W = out.width(), H = out.height();
    // The tiles in their order of use, each read once.
    const char *stems[8] = {"left", "right", "bottom", "top", "lt", "rt", "lb", "rb"};
    QImage tiles[8];
    // Ends as the count of tiles loaded in a row from the first, so place can refuse any tile at
    // or past the first gap.
    int usable = 0;
    for (; usable < 8; ++usable) {
        const gdi::StdPicture pic =
            codecs::loadPicture(folder + QStringLiteral("/FrameLib/plastic-") + QString::fromLatin1(stems[usable]) + code +
                                QStringLiteral(".jpg"));
        if (pic.isNull())
            break;
        tiles[usable] = Form4::halftoneResize(pic, w, w);
        if (tiles[usable].isNull())
            break;
    }
    // Placements in the order of drawing; the first missing tile ends it.
    QPainter p(&out);
    auto place = [&](int tile, int x, int y) {
        if (tile >= usable)
            return false;
        p.drawImage(x, y, tiles[tile]);
        return true;
    };
    // Side tiles are placed every w pixels while y ≤ H. The last one runs past the edge and is
    // clipped: H 100 and w 35 place rows at 0, 35 and 70. Top and bottom are drawn over the sides,
    // then the corners over both.
    for (int y = 0; y <= H; y += w)
        if (!place(0, 0, y) || !place(1, W - w, y))
            return out;
    for (int x = 0; x <= W; x += w)
        if (!place(2, x, H - w) || !place(3, x, 0))
            return out;
    // && stops at the first missing corner tile.
    place(4, 0, 0) && place(5, W - w, 0) && place(6, 0, H - w) && place(7, W - w, H - w);
    return out;
}

void FrmBord::buildControls(QWidget *body)
{
    ThumbNailList1 = new ThumbNailList(body);
    ThumbNailList1->setObjectName(QStringLiteral("ThumbNailList1"));
    ThumbNailList1->setGeometry(14, 32, 337, 321);
    ThumbNailList1->setThumbPage_FrameColor(0xFFFFFF);
    ThumbNailList1->setThumbNailColor(0xFFFFFF);
    ThumbNailList1->setThumbPageColor(0xFFFFFF);
    ThumbNailList1->setThumbNailSelectColor(0x40C0);
    ThumbNailList1->setThumbNailBorderColor(0xE0E0E0);
    ThumbNailList1->setInfobarVisible(false);
    ThumbNailList1->setCompressToJPG(false);
    ThumbNailList1->setCompress_NO_GIF(false);
    connect(ThumbNailList1, &ThumbNailList::ThumbClick, this,
            [this](int, short, const QString &FileName) { ThumbClick(FileName); });
    Label3 = addLabel(body, QStringLiteral("Label3"), QStringLiteral(" Preview... "), QRect(392, 132, 129, 16));
    selectFrame = new qrxPicViewer(body);
    selectFrame->setObjectName(QStringLiteral("selectFrame"));
    selectFrame->setGeometry(392, 152, 129, 113);
    selectFrame->setBackColor(0xE0E0E0);
    selectFrame->setBestFitMode(true);
    Label1 = addLabel(body, QStringLiteral("Label1"), QStringLiteral("  Frame Size"), QRect(376, 280, 120, 16));
    FrameChange = horizontalSlider(body, QStringLiteral("FrameChange"), QRect(376, 300, 140, 0));
    // An error from setting the range is logged and swallowed, so the dialog still builds.
    try {
        FrameChange->setMax(kMaxWidth);
        FrameChange->setMin(kMinWidth);
    } catch (const forms::Error &e) {
        forms::logSwallowed(lcViewer(), e);
    }
    ChangeValue = addLabel(body, QStringLiteral("ChangeValue"), QStringLiteral("35"), QRect(520, 304, 30, 16));
    connect(FrameChange, &qrxSlider::ValueChanged, this, [this] {
        ChangeValue->setText(QString::number(FrameChange->Value()));
        // The label shows the raw slider value, while FrameWidth is kept within 5..35.
        FrameWidth = int16_t(std::clamp<int>(FrameChange->Value(), kMinWidth, kMaxWidth));
    });
    CmdPreview = addButton(body, QStringLiteral("CmdPreview"), QStringLiteral("&Preview..."), QRect(392, 40, 129, 25));
    CmdRestore = addButton(body, QStringLiteral("CmdRestore"), QStringLiteral("&Restore..."), QRect(392, 76, 129, 25));
    Buttons.clear();
    const char *captions[3] = {"&Apply", "&Cancel", "&Help"};
    for (int i = 0; i < 3; ++i) {
        chameleonButton *b = addButton(body, QStringLiteral("Buttons_%1").arg(i), QString::fromLatin1(captions[i]),
                                       QRect(240 + i * 104, 416, 89, 25));
        Buttons.append(b);
        onClick(b, [this, i] { Buttons_Click(i); });
    }
    onClick(CmdPreview, [this] { CmdPreview_Click(); });
    onClick(CmdRestore, [this] { CmdRestore_Click(); });
    setDefaultButtons({Buttons[0]});
}

void FrmBord::Form_Load()
{
    qrxPicViewer *pane = dialogHost() ? dialogHost()->mainPane() : nullptr;
    // Taken once per load. It is null when there is no pane or picture, and then Preview and
    // Restore change nothing.
    source_ = pane && pane->Picture() ? pane->Picture()->toImage().convertToFormat(QImage::Format_RGB32) : QImage();
    FrameWidth = kMaxWidth;
    try {
        FrameChange->setValue(kMaxWidth);
    } catch (const forms::Error &e) {
        forms::logSwallowed(lcViewer(), e);
    }
    ChangeValue->setText(QStringLiteral("35"));
    // Apply stays off until a frame is chosen.
    Buttons[0]->setEnabled(false);
    // A stored width outside 5..35 or no number keeps 35.
    bool ok = false;
    const double v = forms::parseNumber(config::ReadConfigValue(config::kSection, config::keys::framev), &ok);
    // A stored "20" sets 20; 12.5 rounds half to even, giving 12.
    if (ok && std::isfinite(v) && v >= kMinWidth && v <= kMaxWidth)
        FrameChange->setValue(forms::roundEven(v));
    // Without a Frame folder the list stays empty; the dialog still opens.
    try {
        ThumbNailList1->setpath(frameFolder());
    } catch (const forms::Error &e) {
        forms::logSwallowed(lcViewer(), e);
    }
    // Reset so each load builds the gallery again at its next show.
    galleryBuilt_ = false;
}

void FrmBord::showEvent(QShowEvent *e)
{
    ViewerDialog::showEvent(e);
    // The list lays its pages out at its shown size.
    if (!galleryBuilt_ && isLoaded()) {
        galleryBuilt_ = true;
        try {
            ThumbNailList1->Makegallery();
        } catch (const forms::Error &e) {
            forms::logSwallowed(lcViewer(), e);
        }
    }
}

// An unreadable file is ignored and the previous choice stays. The code is the name's first two
// characters with leading spaces removed: " 7frame.jpg" gives "7".
void FrmBord::ThumbClick(const QString &FileName)
{
    const gdi::StdPicture pic = codecs::loadPicture(FileName);
    if (pic.isNull())
        return;
    selectFrame->setPicture(std::make_shared<gdi::StdPicture>(pic));
    FrameCode = shell::FileNameOfPath(FileName).left(2);
    while (FrameCode.startsWith(u' '))
        FrameCode.remove(0, 1);
    Buttons[0]->setEnabled(true);
    CmdPreview->setEnabled(true);
    CmdRestore->setEnabled(true);
}

void FrmBord::CmdPreview_Click()
{
    forms::Hourglass busy;
    // Every preview frames the opening picture: frames never stack.
    showInPane(ComposeFrame(source_, FrameWidth, FrameCode, frameFolder()));
}

void FrmBord::CmdRestore_Click()
{
    showInPane(source_);
}

void FrmBord::Buttons_Click(int Index)
{
    switch (Index) {
    case 0:
        // Apply composes again from source_, so the saved redo picture is the framed one.
        CmdPreview_Click();
        if (DialogHost *host = dialogHost())
            host->SaveRedoPicture();
        Unload();
        break;
    case 1:
        // Cancel puts source_ back before closing, undoing any preview.
        CmdRestore_Click();
        Unload();
        break;
    case 2:
        ShowHelp();
        break;
    default:
        break;
    }
}

void FrmBord::Form_Unload()
{
    // The slider value is stored, not FrameWidth; a failed write is logged.
    config::WriteConfigValueOrLog(QString::number(FrameChange->Value()), config::keys::framev, lcViewer());
}
