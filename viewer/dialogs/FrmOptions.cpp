/*
 * Edits the six colours of the thumbnail strip and viewer and the extra thumbnail width and height
 * kept in the settings. buildControls makes one swatch and one "..." button per colour. colours_
 * holds the swatch values and changes only through setSwatchColour, which also repaints the
 * swatch. loadIni fills the swatches from the settings, or with what the viewer shows now where a
 * key is missing. Colors_Click picks a colour into colours_; nothing is written until the first
 * button validates and saves, while Default writes the defaults and reloads them.
 */
#include "viewer/dialogs/FrmOptions.h"

#include "viewer/dialogs/DialogHost.h"
#include "viewer/thumbnails/ThumbNailList.h"
#include "controls/ICDLG_ColorDialogHandler.h"
#include "controls/chameleonButton.h"
#include "controls/qrxPicViewer.h"
#include "platform/forms/Numbers.h"
#include "platform/forms/Responder.h"
#include "platform/forms/SystemColors.h"
#include "platform/profile/ConfigFile.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <cmath>
#include <optional>

namespace {

// A settings colour: the whole text a 32-bit integer (system colours are
// stored negative). nullopt when it is not one.
std::optional<uint32_t> colourValue(const QString &text)
{
    bool ok = false;
    const double v = forms::parseNumber(text, &ok);
    // Both signed and unsigned 32-bit texts pass. "12.6" gives 13, and "-1" wraps to 0xFFFFFFFF.
    if (!ok || !std::isfinite(v) || v < -2147483648.0 || v > 4294967295.0)
        return std::nullopt;
    return static_cast<uint32_t>(static_cast<int64_t>(std::nearbyint(v)));
}

// The colour the viewer shows now for swatch i, which no key holds: the
// strip's or the picture pane's own; the default without a main window.
uint32_t shownColour(int i)
{
    DialogHost *host = dialogHost();
    // Swatch 5 is the picture pane's background; swatches 0..4 map to the strip's colours.
    if (i == 5 && host && host->mainPane())
        return host->mainPane()->BackColor();
    if (const ThumbNailList *strip = host ? host->stripList() : nullptr) {
        switch (i) {
        case 0: return strip->ThumbPage_FrameColor();
        case 1: return strip->ThumbNailColor();
        case 2: return strip->ThumbNailBorderColor();
        case 3: return strip->ThumbNailSelectColor();
        case 4: return strip->ThumbPageColor();
        default: break;
        }
    }
    return FrmOptions::defaultColour(i);
}

// Stores the six swatch colours and the extra width and height; a lost
// write is told.
void saveOptions(const QVector<uint32_t> &colours, const QString &width, const QString &height)
{
    using namespace config;
    // Every write is attempted even after one fails; &= keeps any failure, so one message covers
    // all.
    bool saved = true;
    for (int i = 0; i < 6; ++i)
        saved &= WriteConfigValue(QString::number(static_cast<int32_t>(colours.value(i))), keys::thumcolor(i));
    saved &= WriteConfigValue(width, keys::thumtw);
    saved &= WriteConfigValue(height, keys::thumth);
    if (!saved)
        ReportUnwritten(QStringLiteral("The options could not be saved"));
}

} // namespace

FrmOptions::FrmOptions()
    : ViewerDialog(QStringLiteral("FrmOptions"), QStringLiteral("Options"), QSize(353, 330), {false, ResetNone})
{
}

void FrmOptions::buildControls(QWidget *body)
{
    struct Row {
        const char *heading; // group heading above the row, or null
        const char *caption;
    };
    const Row rows[6] = {{" Thumbnail background color", ""},
                         {" Thumbnail Frames", "Frames background color"},
                         {nullptr, "Frames border color"},
                         {nullptr, "Frames selected color"},
                         {" Thumbnail pages color ", ""},
                         {" Viewer background color", ""}};
    Thum_backcolor.clear();
    Colors.clear();
    CmdButton.clear();
    // Reset to six entries before the loop so setSwatchColour's index check passes for each new
    // swatch.
    colours_ = QVector<uint32_t>(6, forms::vbWindowBackground);
    int y = 10;
    for (int i = 0; i < 6; ++i) {
        if (rows[i].heading) {
            addLabel(body, QStringLiteral("Heading_%1").arg(i), QString::fromLatin1(rows[i].heading),
                     QRect(12, y + 4, 180, 16));
            // A heading without its own caption shares the swatch's line.
            if (*rows[i].caption)
                y += 24;
        }
        if (*rows[i].caption)
            addLabel(body, QStringLiteral("Caption_%1").arg(i), QString::fromLatin1(rows[i].caption),
                     QRect(24, y + 4, 170, 16));
        auto *swatch = new QLabel(body);
        swatch->setObjectName(QStringLiteral("Thum_backcolor_%1").arg(i));
        swatch->setFrameShape(QFrame::Box);
        swatch->setAutoFillBackground(true);
        swatch->setGeometry(200, y, 80, 22);
        Thum_backcolor.append(swatch);
        chameleonButton *b = addButton(body, QStringLiteral("Colors_%1").arg(i), QStringLiteral("..."),
                                       QRect(290, y, 40, 22));
        Colors.append(b);
        onClick(b, [this, i] { Colors_Click(i); });
        setSwatchColour(i, forms::vbWindowBackground);
        // Each row advances 30 pixels, after any heading offset.
        y += 30;
    }
    addLabel(body, QStringLiteral("Heading_6"), QStringLiteral(" Dimensions "), QRect(12, y, 250, 16));
    y += 20;
    // "Dimensions:  [width]  x  [height]": the caption's two words stand
    // beside the boxes, never under them.
    addLabel(body, QStringLiteral("Label1"), QStringLiteral("Dimensions:"), QRect(24, y + 4, 84, 16));
    // These texts show until loadIni sets the stored sizes.
    Wi = addTextBox(body, QStringLiteral("Wi"), QStringLiteral(" 60"), QRect(110, y, 48, 22));
    auto *by = addLabel(body, QStringLiteral("Label1By"), QStringLiteral("x"), QRect(160, y + 4, 38, 16));
    by->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    He = addTextBox(body, QStringLiteral("He"), QStringLiteral(" 60"), QRect(200, y, 48, 22));
    y += 40;
    const char *captions[3] = {"&Aplly", "&Cancel", "&Default"};
    for (int i = 0; i < 3; ++i) {
        chameleonButton *b = addButton(body, QStringLiteral("CmdButton_%1").arg(i), QString::fromLatin1(captions[i]),
                                       QRect(20 + i * 108, y, 96, 25));
        CmdButton.append(b);
        onClick(b, [this, i] { CmdButton_Click(i); });
    }
    setDefaultButtons({CmdButton[0]});
}

void FrmOptions::setSwatchColour(int i, uint32_t colour)
{
    // An index outside colours_ is ignored, leaving the value and the swatch as they were.
    if (i < 0 || i >= colours_.size())
        return;
    colours_[i] = colour;
    QPalette p = Thum_backcolor[i]->palette();
    p.setColor(QPalette::Window, forms::toQColor(colour));
    Thum_backcolor[i]->setPalette(p);
}

void FrmOptions::loadIni()
{
    using namespace config;
    for (int i = 0; i < 6; ++i) {
        const QString text = ReadConfigValue(kSection, keys::thumcolor(i));
        if (isMissing(text)) {
            setSwatchColour(i, shownColour(i));
            continue;
        }
        const std::optional<uint32_t> c = colourValue(text);
        // A present key that is not a number stops the loop, so later swatches and both size boxes
        // keep their current values.
        if (!c) {
            forms::MsgBox(QStringLiteral("Type mismatch"));
            return;
        }
        setSwatchColour(i, *c);
    }
    const QString w = ReadConfigValue(kSection, keys::thumtw), h = ReadConfigValue(kSection, keys::thumth);
    // A missing size shows "5".
    Wi->setText(isMissing(w) ? QStringLiteral("5") : w);
    He->setText(isMissing(h) ? QStringLiteral("5") : h);
}

void FrmOptions::CmdButton_Click(int Index)
{
    using namespace config;
    switch (Index) {
    case 0: {
        bool okW = false, okH = false;
        const double w = forms::parseNumber(Wi->text(), &okW), h = forms::parseNumber(He->text(), &okH);
        // Both boxes must parse before the range check.
        if (!okW || !okH) {
            forms::MsgBox(QStringLiteral("Type mismatch"));
            return;
        }
        // The box texts are stored as typed once in range: " 60" keeps its space.
        if (w > kMaxExtra || h > kMaxExtra || w < 0 || h < 0) {
            forms::MsgBox(QStringLiteral("The width and height must lie between 0 and 200."), forms::vbExclamation);
            return;
        }
        saveOptions(colours_, Wi->text(), He->text());
        Unload();
        break;
    }
    // Writes the defaults and size 5 through the same path, then reloads so the swatches show
    // them. The dialog stays open.
    case 2: {
        QVector<uint32_t> defaults;
        for (int i = 0; i < 6; ++i)
            defaults << defaultColour(i);
        saveOptions(defaults, QStringLiteral("5"), QStringLiteral("5"));
        loadIni();
        break;
    }
    // Index 1, Cancel, closes without writing.
    default:
        Unload();
        break;
    }
}

void FrmOptions::Colors_Click(int Index)
{
    ICDLG_ColorDialogHandler dlg;
    // The dialog opens on the translated current colour. Cancelling (Show false) leaves the swatch
    // unchanged.
    dlg.Init(static_cast<int32_t>(forms::translateColor(colours_.value(Index))),
             QStringLiteral("Select the form's background color"), 0, ICDLG_ColorDialogHandler::CC_FULLOPEN);
    if (dlg.Show())
        setSwatchColour(Index, static_cast<uint32_t>(dlg.SelectedColour()));
}
