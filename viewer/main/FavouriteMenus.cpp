/*
 * Turns rows of the favourites database into run-time menu items and address-box entries, and acts
 * on a chosen item. rebuild deletes the group's earlier actions, makes item 0 a separator and adds
 * one action per row, numbered from 1, with the row's id as its data. A click emits menus_.clicked
 * with that number. rowOf turns the number back into an id and reads the row again, so mnuFav and
 * Dip_S act on the row as the database now holds it.
 */
#include "viewer/main/FavouriteMenus.h"

#include "viewer/main/Form1.h"
#include "viewer/main/MainMenus.h"
#include "platform/forms/Responder.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QProcess>

void FavouriteMenus::rebuild(const QString &group, int kind)
{
    QAction *zero = menus_.item(group, 0);
    if (!zero)
        return;
    auto *menu = qobject_cast<QMenu *>(zero->parent());
    // A separator draws its text in some styles: it has none.
    zero->setText(QString());
    zero->setSeparator(true);
    zero->setVisible(true);
    QList<QAction *> &list = items_[group];
    // Deleting the old actions also takes them out of the menu, so a second rebuild never shows
    // two sets.
    qDeleteAll(list);
    list.clear();
    // Without a menu the list stays empty, so every index of this group finds no row.
    if (!menu)
        return;
    int n = 0;
    for (const database::FavouriteRow &row : database::rows(kind)) {
        ++n;
        // The display text as typed: "&" is no access key here.
        auto *a = new QAction(QString(row.Path).replace(u'&', QStringLiteral("&&")), menu);
        a->setObjectName(QStringLiteral("%1_%2").arg(group).arg(n));
        a->setToolTip(row.FileName);
        a->setData(row.id);
        menu->addAction(a);
        // n is captured by value: the third row's action emits clicked(group, 3), the same number
        // rowOf takes as Index.
        QObject::connect(a, &QAction::triggered, &menus_, [this, group, n] { emit menus_.clicked(group, n); });
        list.append(a);
    }
}

const QList<QAction *> &FavouriteMenus::items(const QString &group) const
{
    // A group that was never rebuilt gets this lasting empty list rather than a reference to a
    // temporary.
    static const QList<QAction *> none;
    auto it = items_.constFind(group);
    return it == items_.cend() ? none : *it;
}

std::optional<database::FavouriteRow> FavouriteMenus::rowOf(const QString &group, int kind, int Index) const
{
    const QList<QAction *> &list = items(group);
    // Index counts from 1: Index 1 reads list[0], while 0 (the separator) or a number past the row
    // count finds nothing.
    if (Index < 1 || Index > list.size())
        return std::nullopt;
    return database::row(kind, list[Index - 1]->data().toLongLong());
}

void FavouriteMenus::LoadFavourites(int kind)
{
    QComboBox *box = form_.Xiala;
    if (!box)
        return;
    const QString text = box->currentText();
    // The blocker keeps clear and addItem from sending the box's change signals while it is
    // refilled.
    const QSignalBlocker quiet(box);
    box->clear();
    const QIcon icon = stoplight();
    for (const database::FavouriteRow &row : database::rows(kind))
        box->addItem(icon, row.FileName);
    // With no entry selected, the text the user had in the box is put back.
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

void FavouriteMenus::mnuFav(int Index)
{
    const auto row = rowOf(QStringLiteral("mnuFav"), database::kFavourites, Index);
    if (!row) {
        forms::MsgBox(QStringLiteral("This favourite is no longer in the list."), forms::vbExclamation);
        return;
    }
    if (!QFileInfo(row->FileName).isFile()) {
        forms::MsgBox(QStringLiteral("The picture \"%1\" was not found.").arg(row->FileName), forms::vbExclamation);
        return;
    }
    form_.fileOpen(-1, row->FileName);
}

void FavouriteMenus::Dip_S(int Index)
{
    const auto row = rowOf(QStringLiteral("Dip_S"), database::kEditors, Index);
    if (!row) {
        forms::MsgBox(QStringLiteral("This editor is no longer in the list."));
        return;
    }
    // The shown file is one argument, whatever it holds; no shell is involved.
    const QString file = form_.addressText();
    const QStringList args = file.isEmpty() ? QStringList() : QStringList{file};
    if (!QProcess::startDetached(row->FileName, args))
        forms::MsgBox(QStringLiteral("The editor \"%1\" could not be started.").arg(row->FileName));
}

QIcon FavouriteMenus::stoplight()
{
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x30, 0x30, 0x30));
    p.drawRoundedRect(QRectF(4, 0, 8, 16), 2, 2);
    const QColor lights[] = {QColor(0xE0, 0x30, 0x20), QColor(0xF0, 0xC0, 0x20), QColor(0x30, 0xC0, 0x40)};
    // The lights stack 5 pixels apart (tops at 1, 6 and 11, each 4.5 high), inside the 16-pixel
    // body.
    for (int i = 0; i < 3; ++i) {
        p.setBrush(lights[i]);
        p.drawEllipse(QRectF(5.5, 1 + i * 5, 5, 4.5));
    }
    p.end();
    return QIcon(QPixmap::fromImage(img));
}
