// The Image Box wizard's album mode: colours, title and links, thumbnail
// size, output folder and quality, handed to the basket list's album writer.
#include "viewer/dialogs/FrmBasket.h"

#include "controls/ICDLG_ColorDialogHandler.h"
#include "viewer/thumbnails/HtmlGalleryPages.h"
#include "viewer/thumbnails/ThumbNailList.h"
#include "controls/chameleonButton.h"
#include "platform/forms/Error.h"
#include "platform/forms/Log.h"
#include "platform/forms/Numbers.h"
#include "platform/forms/Responder.h"
#include "platform/forms/SystemColors.h"
#include "platform/paths/ProgramFolder.h"
#include "platform/profile/ConfigFile.h"
#include "controls/qrxSlider.h"
#include "platform/shell/FileOps.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <cmath>

namespace {

// Never returns: every caller relies on the throw to leave the current conversion or load without
// a value.
[[noreturn]] void typeMismatch()
{
    throw forms::Error(forms::errTypeMismatch, QStringLiteral("FrmBasket"), QStringLiteral("Type mismatch"));
}

// A settings number converted to a 32-bit integer: halves to even; text
// that is no number is a type mismatch, one outside 32 bits an overflow.
int32_t settingInteger(const QString &text, double lo, double hi)
{
    bool ok = false;
    const double v = forms::parseNumber(text, &ok);
    if (!ok)
        typeMismatch();
    // With the default rounding mode, "2.5" gives 2, "3.5" gives 4 and "-0.5" gives -0, which the
    // cast below turns into 0.
    const double r = std::nearbyint(v);
    // The finiteness test comes first because NaN fails both range comparisons and would otherwise
    // slip through; the range is checked on the rounded value, so "2147483647.4" passes while
    // "2147483647.6" overflows.
    if (!std::isfinite(r) || r < lo || r > hi)
        forms::raiseOverflow(QStringLiteral("FrmBasket"));
    // The value is already inside [lo, hi], so going through int64_t and then int32_t cannot wrap
    // for the int32 bounds every caller passes.
    return static_cast<int32_t>(static_cast<int64_t>(r));
}

// Text for inside a quoted attribute.
QString attribute(const QString &text)
{
    // Escaping the double quote keeps a typed address from closing the href="..." it is placed in,
    // and escaping < and & keeps it from starting markup.
    return text.toHtmlEscaped();
}

QString basketFolder()
{
    // exportAlbum creates this folder and points the basket list at it before checking for
    // pictures.
    return paths::programFolder() + QStringLiteral("/basket");
}

} // namespace

// Builds both album pages onto Html_Bg and Html_Bg2. The member lists are cleared first, so
// calling it again replaces the controls instead of appending to them.
void FrmBasket::buildAlbumPages(QWidget *body)
{
    Q_UNUSED(body);
    // Page 0: six swatches, title and links.
    struct Swatch {
        int label;           // Label1 element beside the swatch
        const char *caption;
        int heading;         // Label1 element of the group heading, or -1
        const char *headingText;
    };
    // A heading opens a group: entries 1 and 2 sit under "Hover color", and entries 4 and 5 sit
    // under "Frame color". Entries 0 and 3 stand alone and get the smaller indent below.
    const Swatch swatches[6] = {{0, "Background color", -1, nullptr}, {2, "Back color", 1, "Hover color"},
                                {3, "Fore color", -1, nullptr},        {4, "Link color", -1, nullptr},
                                {6, "Border color", 5, "Frame color"},  {7, "Back color", -1, nullptr}};
    Thum_backcolor.clear();
    Colors.clear();
    // The vector is sized before the loop, because setSwatchColour ignores indexes outside
    // swatchColours_.
    swatchColours_ = QVector<uint32_t>(6, forms::vbWindowBackground);
    // Each row advances y by 30, and a heading adds 20 more. So rows land at 10, 60, 90, 120, 170
    // and 200, with the headings at 40 and 150.
    int y = 10;
    for (int i = 0; i < 6; ++i) {
        if (swatches[i].heading >= 0) {
            addLabel(Html_Bg, QStringLiteral("Label1_%1").arg(swatches[i].heading),
                     QString::fromLatin1(swatches[i].headingText), QRect(10, y, 200, 16));
            y += 20;
        }
        const int indent = (i == 0 || i == 3) ? 10 : 24;
        // The width 140 - indent gives 130 px at indent 10 and 116 px at indent 24, so every
        // caption ends at x = 140, just before the swatch at 150.
        addLabel(Html_Bg, QStringLiteral("Label1_%1").arg(swatches[i].label), QString::fromLatin1(swatches[i].caption),
                 QRect(indent, y + 3, 130 - indent + 10, 16));
        auto *swatch = new QLabel(Html_Bg);
        swatch->setObjectName(QStringLiteral("Thum_backcolor_%1").arg(i));
        swatch->setFrameShape(QFrame::Box);
        swatch->setAutoFillBackground(true);
        swatch->setGeometry(150, y, 70, 22);
        Thum_backcolor.append(swatch);
        chameleonButton *b = addButton(Html_Bg, QStringLiteral("Colors_%1").arg(i), QStringLiteral("..."),
                                       QRect(226, y, 30, 22));
        Colors.append(b);
        // i is captured by value, so each "..." button opens the dialog for its own swatch.
        onClick(b, [this, i] { Colors_Click(i); });
        // This runs after the append, so index i already has a widget and the palette is applied,
        // not only stored.
        setSwatchColour(i, forms::vbWindowBackground);
        y += 30;
    }
    // The label numbers continue from 0 to 7 used by the swatch captions and headings above.
    const int texts[4] = {8, 9, 10, 11};
    const char *captions[4] = {" Title: ", "Home URL:", "Info URL:", "Email:"};
    Html_Data.clear();
    for (int i = 0; i < 4; ++i) {
        // The rows fall at y = 14, 48, 82 and 116. Html_Data order (title, home, info, email) is
        // what linkText, refusedLinks and exportAlbum index by.
        const int ty = 14 + i * 34;
        addLabel(Html_Bg, QStringLiteral("Label1_%1").arg(texts[i]), QString::fromLatin1(captions[i]),
                 QRect(280, ty + 3, 70, 16));
        QLineEdit *box = addTextBox(Html_Bg, QStringLiteral("Html_Data_%1").arg(i), QString(), QRect(352, ty, 220, 22));
        useFocusColours(box);
        Html_Data.append(box);
    }

    // Page 1: thumbnail size, output folder, quality.
    addLabel(Html_Bg2, QStringLiteral("Label3_1"), QStringLiteral(" Thumbnail size"), QRect(10, 10, 300, 16));
    addLabel(Html_Bg2, QStringLiteral("Label3_2"), QStringLiteral(" Width   x    Height"), QRect(24, 34, 130, 16));
    Html_ThumSize_W = addTextBox(Html_Bg2, QStringLiteral("Html_ThumSize_W"), QStringLiteral("200"), QRect(160, 30, 60, 22));
    useFocusColours(Html_ThumSize_W);
    // textChanged also fires on setText, so loadAlbumSettings and the handler's own clamp to "300"
    // run the handler too. The clamp re-enters it once and then stops, because 300 is not above
    // 300.
    connect(Html_ThumSize_W, &QLineEdit::textChanged, this, [this] { Html_ThumSize_W_Change(); });
    addLabel(Html_Bg2, QStringLiteral("Label3_0"), QStringLiteral(" Output folder "), QRect(10, 72, 300, 16));
    // "Text1" is not an absolute path, so unless saved settings replace it, exportAlbum treats the
    // box as unusable and asks for a folder.
    OutFolder = addTextBox(Html_Bg2, QStringLiteral("OutFolder"), QStringLiteral("Text1"), QRect(24, 94, 440, 22));
    useFocusColours(OutFolder);
    chameleonButton1 = addButton(Html_Bg2, QStringLiteral("chameleonButton1"), QStringLiteral("Browse..."),
                                 QRect(472, 92, 96, 26));
    onClick(chameleonButton1, [this] { chameleonButton1_Click(); });
    addLabel(Html_Bg2, QStringLiteral("Label3_3"), QStringLiteral("Convert image(s) to JPEG format"),
             QRect(10, 136, 300, 16));
    V4 = horizontalSlider(Html_Bg2, QStringLiteral("V4"), QRect(24, 160, 400, 0));
    V4->setMax(100);
    V4->setMin(0);
    V4->setValue(90);
    ChangeValue[3] = addLabel(Html_Bg2, QStringLiteral("ChangeValue_3"), QStringLiteral(" 90"), QRect(432, 166, 50, 16));
    // The leading space matches the design text " 90". This label text, not the slider value, is
    // what exportAlbum passes as the quality.
    connect(V4, &qrxSlider::ValueChanged, this,
            [this] { ChangeValue[3]->setText(u' ' + QString::number(V4->Value())); });
    addLabel(Html_Bg2, QStringLiteral("Label1_12"), QStringLiteral("Best Compression"), QRect(24, 192, 150, 16));
    auto *best = addLabel(Html_Bg2, QStringLiteral("Label1_13"), QStringLiteral("Best Quality"), QRect(274, 192, 150, 16));
    best->setAlignment(Qt::AlignRight | Qt::AlignTop);
}

// Out-of-range indexes are ignored. The colour is stored even when no swatch widget exists yet,
// and the widget is repainted only when it does exist.
void FrmBasket::setSwatchColour(int i, uint32_t colour)
{
    if (i < 0 || i >= swatchColours_.size())
        return;
    swatchColours_[i] = colour;
    if (i < Thum_backcolor.size() && Thum_backcolor[i]) {
        QPalette p = Thum_backcolor[i]->palette();
        p.setColor(QPalette::Window, forms::toQColor(colour));
        Thum_backcolor[i]->setPalette(p);
    }
}

// Produces three anchors, each followed by a space. Only the targets are escaped. The email target
// is always prefixed with "mailto:", so an empty box still yields "mailto:". Html_Data must
// already hold four boxes.
QString FrmBasket::linkText() const
{
    const auto anchor = [](const QString &target, const QString &text) {
        return QStringLiteral("<a href=\"") + attribute(target) + QStringLiteral("\">") + text + QStringLiteral("</a> ");
    };
    return anchor(Html_Data[1]->text(), QStringLiteral(" Home Page")) + anchor(Html_Data[2]->text(), QStringLiteral("Info")) +
           anchor(QStringLiteral("mailto:") + Html_Data[3]->text(), QStringLiteral("Email"));
}

QStringList FrmBasket::refusedLinks() const
{
    // These targets are built the same way as in linkText, so each refused link here is one of the
    // anchors that linkText writes.
    const std::pair<QString, QString> links[3] = {{QStringLiteral("Home Page"), Html_Data[1]->text()},
                                                  {QStringLiteral("Info"), Html_Data[2]->text()},
                                                  {QStringLiteral("Email"), QStringLiteral("mailto:") + Html_Data[3]->text()}};
    QStringList refused;
    for (const auto &[name, target] : links) {
        if (!HtmlGalleryPages::headerLinkTarget(target))
            refused << QStringLiteral("The %1 link \"%2\" is not a web, mail or page address; the album is written "
                                      "without it.")
                           .arg(name, target);
    }
    // Returns one message per target that headerLinkTarget rejects, and an empty list when all
    // three are accepted.
    return refused;
}

// Widgets must exist first (buildAlbumPages). A failed conversion throws out of this method,
// leaving the later fields at their current text.
void FrmBasket::loadAlbumSettings()
{
    using namespace config;
    // A key never written keeps the field's design value.
    const auto read = [](const QString &key, auto apply) {
        const QString text = ReadConfigValue(kSection, key);
        if (!isMissing(text))
            apply(text);
    };
    for (int i = 0; i < 6; ++i)
        read(keys::htmlthum(i), [&](const QString &t) {
            // Colours come back as signed 32-bit text and are reinterpreted as unsigned bits:
            // "-2147483648" becomes 0x80000000.
            setSwatchColour(i, uint32_t(settingInteger(t, -2147483648.0, 2147483647.0)));
        });
    read(keys::htmlthumsize, [&](const QString &t) { Html_ThumSize_W->setText(t); });
    read(keys::htmloutfolder, [&](const QString &t) { OutFolder->setText(t); });
    read(keys::htmljpgadjust, [&](const QString &t) {
        // A quality outside the slider's 0 to 100 range raises an error instead of being clamped,
        // so a saved "150" stops the load at this point.
        const int32_t q = settingInteger(t, -2147483648.0, 2147483647.0);
        if (q < V4->Min() || q > V4->Max())
            forms::raiseInvalidProperty(QStringLiteral("qrxSlider"));
        V4->setValue(q);
    });
    for (int i = 0; i < 4; ++i)
        read(keys::htmldataini(i), [&](const QString &t) { Html_Data[i]->setText(t); });
}

// Mirrors loadAlbumSettings key for key. Colours are written signed, so a high-bit colour such as
// 0x80000005 is stored as "-2147483643" and fits settingInteger's int32 range on reload.
void FrmBasket::saveAlbumSettings()
{
    using namespace config;
    const auto store = [](const QString &value, const QString &key) { WriteConfigValueOrLog(value, key, lcViewer()); };
    for (int i = 0; i < 6; ++i)
        store(QString::number(static_cast<int32_t>(swatchColours_[i])), keys::htmlthum(i));
    for (int i = 0; i < 4; ++i)
        store(Html_Data[i]->text(), keys::htmldataini(i));
    store(Html_ThumSize_W->text(), keys::htmlthumsize);
    store(OutFolder->text(), keys::htmloutfolder);
    // The slider value is written bare, without the space the quality label carries.
    store(QString::number(V4->Value()), keys::htmljpgadjust);
}

void FrmBasket::Colors_Click(int Index)
{
    ICDLG_ColorDialogHandler dlg;
    // translateColor turns the stored value, which starts as forms::vbWindowBackground, into the
    // colour the dialog is seeded with. Every swatch uses the same dialog title.
    dlg.Init(static_cast<int32_t>(forms::translateColor(swatchColour(Index))),
             QStringLiteral("Select the form's background color"), 0, ICDLG_ColorDialogHandler::CC_FULLOPEN);
    // The swatch changes only when Show() returns true, so closing the dialog without a choice
    // keeps the old colour.
    if (dlg.Show())
        setSwatchColour(Index, static_cast<uint32_t>(dlg.SelectedColour()));
}

void FrmBasket::chameleonButton1_Click()
{
    // AlbumFolder and the box are both set from the one result, so they hold the same text
    // afterwards.
    AlbumFolder = shell::BrowseForFolder(OutFolder->text());
    OutFolder->setText(AlbumFolder);
}

void FrmBasket::Html_ThumSize_W_Change()
{
    bool ok = false;
    const double v = forms::parseNumber(Html_ThumSize_W->text(), &ok);
    // A non-number only produces a message; the text is left as typed. albumHandOver later raises
    // a type mismatch on the same text.
    if (!ok) {
        forms::MsgBox(QStringLiteral("Type mismatch"));
        return;
    }
    // Only values above 300 are changed here. Negative or fractional sizes pass, and albumHandOver
    // rounds them (for example "150.5" becomes 150).
    if (v > 300)
        Html_ThumSize_W->setText(QStringLiteral("300"));
}

void FrmBasket::albumHandOver()
{
    ThumbNailList *list = basketList();
    if (!list)
        throw forms::Error(91, QStringLiteral("FrmBasket"), QStringLiteral("The Image Box is not available."));
    // "Border color" is the album's picture border, "Back color" the frame behind it.
    list->setHtml_PageBackcolor(swatchColours_[0]);
    list->setHtml_PageLinkHoverBackColor(swatchColours_[1]);
    list->setHtml_PageLinkHoverForeColor(swatchColours_[2]);
    list->setHtml_PageLinkColor(swatchColours_[3]);
    // Swatch 4 feeds two setters, so the picture frame border and the thumbnail border always
    // share one colour.
    list->setHtml_PageFotoframeBorderColor(swatchColours_[4]);
    list->setHtml_ThumbnailBorderColor(swatchColours_[4]);
    list->setHtml_PageFotoframeBackColor(swatchColours_[5]);
    // Converts the thumbnail size with the same rounding and errors as saved settings; "abc"
    // raises a type mismatch, and nothing after this line runs.
    list->setHtml_ThumbnailSize(settingInteger(Html_ThumSize_W->text(), -2147483648.0, 2147483647.0));
}

void FrmBasket::exportAlbum()
{
    ThumbNailList *list = basketList();
    // The shown folder, when it is a usable one; else the user picks one.
    QString folder = OutFolder->text().trimmed();
    const auto usable = [](const QString &f) {
        // The check has a side effect: a missing absolute folder is created by mkpath, and only a
        // folder that cannot be made counts as unusable.
        return !f.isEmpty() && QDir::isAbsolutePath(f) && (QFileInfo(f).isDir() || QDir().mkpath(f));
    };
    if (!usable(folder)) {
        // The browser starts at the program folder, and an empty result is taken as the user
        // cancelling.
        folder = shell::BrowseForFolder(paths::programFolder());
        if (folder.isEmpty()) {
            forms::MsgBox(QStringLiteral("No album was written: choose an output folder first."), forms::vbExclamation);
            // Each early return still saves the settings, so the user's edits survive an album
            // that was not written.
            saveAlbumSettings();
            return;
        }
        if (!usable(folder)) {
            forms::MsgBox(QStringLiteral("No album was written: the folder\n") + folder +
                              QStringLiteral("\ncannot be made."),
                          forms::vbExclamation);
            saveAlbumSettings();
            return;
        }
        // Only a folder picked here replaces the box's text; a usable typed folder is kept as
        // typed.
        OutFolder->setText(folder);
    }
    AlbumFolder = folder;
    QDir().mkpath(basketFolder());
    // The list is pointed at the basket folder before File1 is checked, so the emptiness test sees
    // that folder's pictures.
    list->setpath(basketFolder());
    if (list->File1.isEmpty()) {
        forms::MsgBox(QStringLiteral("No album was written: the Image Box holds no pictures."), forms::vbExclamation);
        saveAlbumSettings();
        return;
    }
    // The links, quality and title are read into locals before Unload(), so the gallery calls
    // below receive them without touching the dialog's widgets afterwards.
    const QString links = linkText(), quality = ChangeValue[3]->text(), title = Html_Data[0]->text();
    saveAlbumSettings();
    Unload();
    QString root;
    list->MakeHtmlGallery(root, QString(), links, folder, quality, title);
    // Runs after MakeHtmlGallery, with the list still set to the basket folder and the colours
    // from albumHandOver.
    list->Makegallery();
}
