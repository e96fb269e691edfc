/*
 * Lists the rows of one kind from the file database, either favourite pictures or editors, and
 * deletes the one the user picks. The kind is read from EditorsMode when the controls are built,
 * so the main window must set that flag before loading the dialog. ApplyLanguage, the listing and
 * the menu refresh after a delete all follow that kind. Each tree item carries its row's id under
 * kIdRole, and Delete stays disabled until an item is clicked.
 */
#include "viewer/dialogs/FavortiesModi.h"

#include "viewer/dialogs/DialogHost.h"
#include "controls/LanguageTable.h"
#include "controls/chameleonButton.h"
#include "platform/database/FileDb.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>

namespace {
// A custom item role holds the database row id, so a delete targets that row rather than matching
// the shown path and name.
constexpr int kIdRole = Qt::UserRole + 1;
}

FavortiesModi::FavortiesModi()
    : ViewerDialog(QStringLiteral("FavortiesModi"), QStringLiteral("Config Favorites Shortcut"), QSize(442, 368),
                   {true, ResetOnLoad})
{
}

void FavortiesModi::buildControls(QWidget *body)
{
    kind_ = EditorsMode ? database::kEditors : database::kFavourites;
    Image1 = addBanner(body, QStringLiteral("Image1"));
    Label1 = addLabel(body, QStringLiteral("Label1"), QStringLiteral("Config favorites shortcut..."),
                      QRect(16, 32, 250, 15));
    QPalette white = Label1->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    Label1->setPalette(white);
    Shape1 = new QFrame(body);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setGeometry(16, 96, 409, 193);
    lstdata = new QTreeWidget(body);
    lstdata->setObjectName(QStringLiteral("lstdata"));
    lstdata->setGeometry(24, 104, 393, 177);
    lstdata->setFont(QFont(QStringLiteral("Verdana"), 9));
    lstdata->setColumnCount(3);
    // There are three empty headings, and ListEntries fills only the first two columns.
    lstdata->setHeaderLabels({QString(), QString(), QString()});
    lstdata->setRootIsDecorated(false);
    lstdata->setSelectionMode(QAbstractItemView::SingleSelection);
    lstdata->header()->resizeSection(0, 150);
    lstdata->header()->resizeSection(1, 220);
    chameleonButton1 =
        addButton(body, QStringLiteral("chameleonButton1"), QStringLiteral("&Delete..."), QRect(160, 320, 89, 25));
    C4 = addButton(body, QStringLiteral("C4"), QStringLiteral("&Cancel"), QRect(264, 320, 81, 25));
    C3 = addButton(body, QStringLiteral("C3"), QStringLiteral("&Help"), QRect(352, 320, 73, 25));
    // Clicking any item enables Delete; Form_Load and each delete disable it again.
    connect(lstdata, &QTreeWidget::itemClicked, this, [this] { chameleonButton1->setEnabled(true); });
    onMouseUp(chameleonButton1, [this](int) { chameleonButton1_MouseUp(); });
    onMouseUp(C4, [this](int) { Unload(); });
    onMouseUp(C3, [](int) { ShowHelp(); });
}

void FavortiesModi::ApplyLanguage()
{
    language::ApplyLanguageFavortiesModi(this, int16_t(kind_));
}

void FavortiesModi::Form_Load()
{
    ListEntries(kind_);
    chameleonButton1->setEnabled(false);
}

void FavortiesModi::ListEntries(int kind)
{
    // The list is cleared first so the relisting after a delete does not append duplicates.
    lstdata->clear();
    const QIcon icon(QStringLiteral(":/dialogs/folder.png"));
    for (const database::FavouriteRow &row : database::rows(kind)) {
        auto *item = new QTreeWidgetItem(lstdata, {row.Path, row.FileName});
        item->setIcon(0, icon);
        item->setData(0, kIdRole, row.id);
    }
}

void FavortiesModi::chameleonButton1_MouseUp()
{
    // Only an entry the user selected, and exactly that row.
    QTreeWidgetItem *selected = lstdata->currentItem();
    // A current item can remain after its selection is cleared, so both are checked before
    // anything is deleted.
    if (!selected || !selected->isSelected()) {
        chameleonButton1->setEnabled(false);
        return;
    }
    database::deleteRow(kind_, selected->data(0, kIdRole).toLongLong());
    ListEntries(kind_);
    chameleonButton1->setEnabled(false);
    // Editors and favourites refresh different host menus, so the deleted entry vanishes from the
    // matching one.
    if (DialogHost *host = dialogHost()) {
        if (kind_ == database::kEditors)
            host->W_switchMenu(database::kEditors);
        else
            host->W_menu(database::kFavourites);
    }
}
