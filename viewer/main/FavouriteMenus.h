#pragma once
#include <QHash>
#include <QList>
#include <QString>

class QAction;
class MainMenus;

// The run-time items of the favourites menu (group mnuFav) and of the
// editors submenu (group Dip_S): item 0 becomes a separator, items 1 on are
// one per row of the favourites database, rebuilt whole each time.
class FavouriteMenus {
public:
    explicit FavouriteMenus(MainMenus &menus) : menus_(menus) {}

    // Rebuilds group from the rows of kind (W_menu: mnuFav with 1,
    // W_switchMenu: Dip_S with 2).
    void rebuild(const QString &group, int kind);
    // The items from index 1 on.
    const QList<QAction *> &items(const QString &group) const;

private:
    MainMenus &menus_;
    QHash<QString, QList<QAction *>> items_;
};
