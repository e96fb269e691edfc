/*
 * Builds the file-associations dialog: a checkable list with one entry per FileTypes type, each
 * with its icon and its stored tick. Select All and Remove All change only the ticks. Apply runs
 * AssMediaFile, which registers or restores each type in list order, notifies the desktop, gathers
 * any failures into one message and unloads. Cancel unloads without changing anything. Form_Unload
 * writes the "ass" key on every unload, whichever way the dialog closes.
 */
#include "viewer/dialogs/frmWebRelease.h"

#include "platform/forms/Events.h"
#include "platform/forms/Log.h"
#include "platform/forms/Responder.h"
#include "platform/profile/ConfigFile.h"
#include "platform/registry/DesktopDefaults.h"
#include "platform/registry/FileTypes.h"
#include "platform/registry/TypeIcons.h"

#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include "controls/chameleonButton.h"

frmWebRelease::frmWebRelease()
    : ViewerDialog(QStringLiteral("frmWebRelease"), QStringLiteral("File Associations..."), QSize(440, 363),
                   {false, ResetNone})
{
}

void frmWebRelease::buildControls(QWidget *body)
{
    Image1 = addBanner(body, QStringLiteral("Image1"), 0, -8);
    Label2 = addLabel(body, QStringLiteral("Label2"),
                      QStringLiteral("Form the list below, select the file types which you would\n"
                                     "like Vell Vistrel to open when you double-click on\n"
                                     "them in Explorer."),
                      QRect(16, 16, 369, 49));
    // Light text over the dark banner.
    QPalette pal = Label2->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    Label2->setPalette(pal);
    // Kept above the banner it overlaps.
    Label2->raise();
    lstdata = new QListWidget(body);
    lstdata->setObjectName(QStringLiteral("lstdata"));
    lstdata->setGeometry(24, 80, 393, 193);
    lstdata->setViewMode(QListView::ListMode);
    lstdata->setIconSize(QSize(16, 16));
    SelectAll = addButton(body, QStringLiteral("SelectAll"), QStringLiteral("&Select All"), QRect(24, 280, 97, 23));
    RemoveAll = addButton(body, QStringLiteral("RemoveAll"), QStringLiteral("&Remove All"), QRect(128, 280, 97, 23));
    Ok = addButton(body, QStringLiteral("Ok"), QStringLiteral("&Apply"), QRect(160, 328, 81, 25));
    Cancel = addButton(body, QStringLiteral("Cancel"), QStringLiteral("&Cancel"), QRect(256, 328, 81, 25));
    Help = addButton(body, QStringLiteral("Help"), QStringLiteral("&Help"), QRect(352, 328, 73, 25));
    onMouseUp(SelectAll, [this](int) { tickAll(true); });
    onMouseUp(RemoveAll, [this](int) { tickAll(false); });
    onMouseUp(Ok, [this](int Button) {
        // A release reported with button 2 does not apply the ticks.
        if (Button != 2)
            AssMediaFile();
    });
    onMouseUp(Cancel, [this](int) { Unload(); });
    onMouseUp(Help, [](int) { ShowHelp(); });
    setDefaultButtons({Ok});
}

// One entry per type, ticked when its key reads 1 (a missing key, as at the
// first start, leaves it unticked).
void frmWebRelease::Form_Load()
{
    // Exactly ten rows, in typeAt order, so row i in AssMediaFile maps back to typeAt(i).
    for (int i = 0; i < 10; ++i) {
        const QString type = FileTypes::typeAt(i);
        // Only the shown text is upper-cased; lookups use the index, not this text.
        auto *item = new QListWidgetItem(QIcon(QPixmap::fromImage(TypeIcons::icon(type, 16))), type.toUpper(), lstdata);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(FileTypes::isTicked(type) ? Qt::Checked : Qt::Unchecked);
    }
}

void frmWebRelease::Form_Unload()
{
    // Written on Apply and on Cancel alike.
    config::WriteConfigValueOrLog(QStringLiteral("1"), config::keys::ass, lcViewer());
}

void frmWebRelease::tickAll(bool ticked)
{
    for (int i = 0; i < lstdata->count(); ++i)
        lstdata->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

// Each type is taken over or given back with its tick, whole or not at all,
// and the desktop told, before the next type is touched. A type that could
// not be changed whole is left as it was, tick and all, and the user is
// told which and why.
void frmWebRelease::AssMediaFile()
{
    QStringList notTaken, notGiven;
    {
        // The hourglass ends with this scope, before the message box opens.
        forms::Hourglass busy;
        // Bounded by both ten and the row count, so a shorter list is never indexed past its end.
        for (int i = 0; i < 10 && i < lstdata->count(); ++i) {
            const QString type = FileTypes::typeAt(i);
            const bool ticked = lstdata->item(i)->checkState() == Qt::Checked;
            // Registering takes the type with a leading dot; restoring takes the bare type.
            const FileTypes::Result r = ticked ? FileTypes::RegisterFileType(u'.' + type, QStringLiteral("1"))
                                               : FileTypes::RestoreFileType(type, QStringLiteral("0"));
            // The desktop is notified after every type, whether or not the change went through.
            DesktopDefaults::NotifyAssociationsChanged();
            if (!r.done)
                (ticked ? notTaken : notGiven) << QStringLiteral("%1 (%2)").arg(type.toUpper(), r.why);
        }
    }
    if (!notTaken.isEmpty() || !notGiven.isEmpty()) {
        QStringList text;
        if (!notTaken.isEmpty())
            text << QStringLiteral("These file types could not be taken; they open as before:\n") +
                        notTaken.join(u'\n');
        if (!notGiven.isEmpty())
            text << QStringLiteral("These file types could not be given back; they open as before:\n") +
                        notGiven.join(u'\n');
        // Added only when some types went through. With 2 failures out of 10 it appears; with 10
        // out of 10 it does not.
        if (notTaken.size() + notGiven.size() < lstdata->count())
            text << QStringLiteral("The other file types are as chosen.");
        forms::MsgBox(text.join(QStringLiteral("\n\n")), forms::vbExclamation | forms::vbOKOnly);
    }
    Unload();
}
