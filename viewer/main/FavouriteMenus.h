#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

#include "platform/database/FileDb.h"

class QAction;
class QIcon;
class Form1;
class MainMenus;

// The favourites database as the main window shows it: the run-time items
// of the favourites menu (group mnuFav) and of the editors submenu (group
// Dip_S), item 0 a separator and items 1 on one per row, rebuilt whole each
// time; the recent files in the address box's list; and what a click on an
// item does.
class FavouriteMenus {
public:
    FavouriteMenus(Form1 &form, MainMenus &menus) : form_(form), menus_(menus) {}

    // Rebuilds group from the rows of kind (W_menu: mnuFav with 1,
    // W_switchMenu: Dip_S with 2).
    void rebuild(const QString &group, int kind);
    // The items from index 1 on.
    const QList<QAction *> &items(const QString &group) const;
    // The address box's list from the rows of kind; its text stays.
    void LoadFavourites(int kind);
    // A favourite chosen: its picture opens as any file does.
    void mnuFav(int Index);
    // An editor chosen: it starts with the shown file as its one argument.
    void Dip_S(int Index);
    // The address box's 16 x 16 entry picture ("Stoplight").
    static QIcon stoplight();

private:
    // The row behind item Index of group, looked up in its kind.
    std::optional<database::FavouriteRow> rowOf(const QString &group, int kind, int Index) const;
    Form1 &form_;
    MainMenus &menus_;
    QHash<QString, QList<QAction *>> items_;
};
