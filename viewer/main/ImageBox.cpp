/*
 * Runs the image basket: a folder in the program folder that the bottom area can show in place of
 * the current folder's thumbnails. The constructor builds the basket's button column on
 * Thumbasket_Menu and wires the basket strip's clicks. SwitchStrip and ShowFolderStrip swap which
 * strip is visible and keep two menu marks in step through BasketShowing. Adding and deleting
 * files go through shell operations, after which the visible strip is rebuilt by resetting its
 * path. A basket thumbnail click stores BasketSelectedFile and enables Delete_Box, which a strip
 * switch or a delete disables again.
 */
#include "viewer/main/ImageBox.h"

#include "viewer/main/FolderTree.h"
#include "viewer/dialogs/FrmBasket.h"
#include "viewer/main/Form1.h"
#include "viewer/main/MainMenus.h"
#include "viewer/thumbnails/ThumbNailList.h"
#include "controls/chameleonButton.h"
#include "platform/forms/Error.h"
#include "platform/forms/Events.h"
#include "platform/forms/Responder.h"
#include "platform/forms/Log.h"
#include "platform/forms/ResumeNext.h"
#include "platform/paths/ProgramFolder.h"
#include "platform/shell/FileOps.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The delete button's icon: a red cross on the mask colour.
gdi::StdPicture deleteIcon()
{
    // The background is filled with 0xE0E0E0, the same value that button() sets as the mask
    // colour, so the area around the cross is masked.
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(QColor(0xE0, 0xE0, 0xE0));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xC0, 0x20, 0x20), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
    p.end();
    return gdi::StdPicture::fromImage(img, 24);
}

// Shared setup for every button in the basket column; callers add their own colours, pictures and
// enabled state.
chameleonButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new chameleonButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setButtonType(3);
    b->setMaskColor(0xE0E0E0);
    b->setMousePointer(1);
    b->setCaption(caption);
    return b;
}

} // namespace

ImageBox::ImageBox(Form1 &form) : f_(form)
{
    QWidget *panel = f_.Thumbasket_Menu.widget();
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(2, 2, 2, 2);
    // The first caption keeps its trailing blanks; index i picks the caption, the object name and
    // the index later passed to BasketMenu_Click.
    const char *captions[] = {"Create HTML Album    ", "Convert formats"};
    for (int i = 0; i < 2; ++i) {
        chameleonButton *b = button(panel, i == 0 ? "BasketMenu_0" : "BasketMenu_1", QString::fromLatin1(captions[i]));
        b->setColorScheme(2);
        b->setBackColor(0xFFFFFF);
        b->setForeColor(0x404040);
        b->setBackOver(0xE0E0E0);
        // i is captured by value so each button reports its own index; using &f_ as the context
        // object ties the connection to the form's lifetime.
        QObject::connect(b, &chameleonButton::Click, &f_, [this, i] { BasketMenu_Click(i); });
        column->addWidget(b);
        // BasketMenu keeps the same order as the index, and the hook set below enables or disables
        // every button in it.
        BasketMenu << b;
    }
    Delete_Box = button(panel, "Delete_Box", QStringLiteral("&Delete..."));
    Delete_Box->setColorScheme(1);
    Delete_Box->setBackColor(0xD8E9EC);
    Delete_Box->setForeColor(0);
    Delete_Box->setPictureNormal(deleteIcon());
    // It stays disabled until a basket thumbnail is clicked, because BasketSelectedFile is empty
    // until then.
    Delete_Box->setEnabled(false);
    QObject::connect(Delete_Box, &chameleonButton::Click, &f_, [this] { Delete_Box_Click(); });
    column->addWidget(Delete_Box);

    QObject::connect(basketStrip(), &ThumbNailList::ThumbClick, &f_,
                     [this](int Index, short Button, const QString &FileName) {
                         ThumBasket_ThumbClick(Index, Button, FileName);
                     });
    // A build ends with the basket buttons usable when its folder holds two
    // pictures or more.
    ThumbNailList::setBasketMenuHook([this](bool on) {
        for (chameleonButton *b : BasketMenu)
            b->setEnabled(on);
    });
}

// The hook is static, so it is cleared here to keep later builds from calling into this destroyed
// object.
ImageBox::~ImageBox() { ThumbNailList::setBasketMenuHook(nullptr); }

QString ImageBox::basketFolder() { return paths::programFolder() + QStringLiteral("/basket"); }

ThumbNailList *ImageBox::basketStrip() const { return static_cast<ThumbNailList *>(f_.ThumBasket.widget()); }

void ImageBox::setChecks(bool on)
{
    // Either action may be missing, so each is checked for null; both marks follow BasketShowing.
    for (QAction *a : {f_.Menus->item(QStringLiteral("optTools"), 7), f_.Menus->item(QStringLiteral("optBottomMenu"), 1)})
        if (a)
            a->setChecked(on);
}

void ImageBox::ShowFolderStrip()
{
    f_.ThumBottom.widget()->show();
    f_.ThumBasket.widget()->hide();
    f_.Thumbasket_Menu.widget()->hide();
    BasketShowing = false;
    setChecks(false);
}

void ImageBox::SwitchStrip()
{
    // The selection belongs to the basket strip, so it is dropped on every switch in either
    // direction.
    Delete_Box->setEnabled(false);
    if (BasketShowing) {
        ShowFolderStrip();
        return;
    }
    f_.ThumBottom.widget()->hide();
    f_.ThumBasket.widget()->show();
    f_.Thumbasket_Menu.widget()->show();
    BasketShowing = true;
    setChecks(true);
    // The basket may not exist before the first copy.
    const QString basket = basketFolder();
    QDir().mkpath(basket);
    // Pointing the strip at the empty temp folder first forces it to reload, even when its path
    // was already the basket.
    basketStrip()->setpath(Form1::emptyTempFolder());
    basketStrip()->setpath(basket);
}

void ImageBox::AddToBasket(const QString &file)
{
    // The hourglass stays up until the function returns, including when the message box is shown.
    forms::Hourglass hourglass;
    const shell::FileOp op = shell::ShellCopyFiles(file, basketFolder());
    // A failed copy is reported, but the basket is still rebuilt afterwards.
    if (op.result == shell::FileOpResult::Failed)
        forms::MsgBox(op.error, forms::vbExclamation);
    // The flag is set before Refresh so that Refresh rebuilds the basket strip rather than the
    // folder strip.
    BasketShowing = true;
    Refresh();
}

void ImageBox::RebuildBasketStrip()
{
    ThumbNailList *strip = basketStrip();
    strip->setpath(Form1::emptyTempFolder());
    strip->setAutoUpdateOnPathchange(true);
    // The folder is recreated here in case it was removed since the last build.
    QDir().mkpath(basketFolder());
    strip->setpath(basketFolder());
    strip->setAutoUpdateOnPathchange(true);
}

void ImageBox::RefreshBottomStrip()
{
    auto *strip = static_cast<ThumbNailList *>(f_.ThumBottom.widget());
    f_.setFile1Path(Form1::emptyTempFolder());
    // Auto-update is off while the real folder is set again. On an error it is turned back on
    // before the error is rethrown, so the strip never stays with auto-update off.
    strip->setAutoUpdateOnPathchange(false);
    try {
        f_.setFile1Path(CurrentFolderPath);
    } catch (const forms::Error &) {
        strip->setAutoUpdateOnPathchange(true);
        throw;
    }
    strip->setAutoUpdateOnPathchange(true);
}

void ImageBox::Refresh()
{
    try {
        if (BasketShowing)
            RebuildBasketStrip();
        else
            RefreshBottomStrip();
    } catch (const forms::Error &e) {
        // Errors are logged and go no further, so a failed refresh from the popup shows nothing to
        // the user.
        forms::logSwallowed(lcViewer(), e);
    }
}

// Index and button are ignored, so a click with any button selects the file.
void ImageBox::ThumBasket_ThumbClick(int, int, const QString &FileName)
{
    BasketSelectedFile = FileName;
    Delete_Box->setEnabled(true);
}

void ImageBox::Delete_Box_Click()
{
    // BasketSelectedFile keeps the deleted name, but disabling the button keeps it from being
    // deleted twice.
    f_.ShellDeleteFiles(BasketSelectedFile);
    Delete_Box->setEnabled(false);
    try {
        RebuildBasketStrip();
    } catch (const forms::Error &e) {
        forms::logSwallowed(lcViewer(), e);
    }
}

void ImageBox::BasketMenu_Click(int Index)
{
    // Any other index does nothing.
    if (Index == 0 || Index == 1)
        FrmBasket::showMode(Index);
}

void ImageBox::ThumBottom_Popup(const QString &FileName)
{
    // The file is stored before the popup opens, because the popup's items act on PopupFile only
    // once they are chosen.
    PopupFile = FileName;
    if (QMenu *m = f_.Menus->menu(QStringLiteral("cmdThumR")))
        m->popup(QCursor::pos());
}

void ImageBox::optBasket(int Index)
{
    if (Index == 0)
        AddToBasket(PopupFile);
    else if (Index == 1)
        f_.ShellDeleteFiles(PopupFile);
}
