#include "FavouriteMenus.h"

#include "MainMenus.h"
#include "database/FileDb.h"

#include <QAction>
#include <QMenu>

void FavouriteMenus::rebuild(const QString &group, int kind)
{
    QAction *zero = menus_.item(group, 0);
    if (!zero)
        return;
    auto *menu = qobject_cast<QMenu *>(zero->parent());
    zero->setText(QStringLiteral("-"));
    zero->setSeparator(true);
    zero->setVisible(true);
    QList<QAction *> &list = items_[group];
    qDeleteAll(list);
    list.clear();
    if (!menu)
        return;
    int n = 0;
    for (const database::FavouriteRow &row : database::rows(kind)) {
        ++n;
        // The display text as typed: "&" is no access key here.
        auto *a = new QAction(QString(row.Path).replace(u'&', QStringLiteral("&&")), menu);
        a->setObjectName(QStringLiteral("%1_%2").arg(group).arg(n));
        a->setToolTip(row.FileName);
        menu->addAction(a);
        QObject::connect(a, &QAction::triggered, &menus_, [this, group, n] { emit menus_.clicked(group, n); });
        list.append(a);
    }
}

const QList<QAction *> &FavouriteMenus::items(const QString &group) const
{
    static const QList<QAction *> none;
    auto it = items_.constFind(group);
    return it == items_.cend() ? none : *it;
}
