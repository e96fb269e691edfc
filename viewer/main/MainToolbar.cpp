#include "MainToolbar.h"
#include "Form1.h"
#include "MainMenus.h"
#include "forms/Events.h"
#include "forms/Twips.h"
#include "paths/ProgramFolder.h"
#include "profile/ConfigFile.h"
#include "qrxPicViewer.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QTimer>
#include <QUrl>

MainToolbar::MainToolbar(Form1 &form) : QObject(&form), form_(form) {}

QString MainToolbar::updaterPath() { return paths::programFolder() + QStringLiteral("/NetRefresh/NetRefresh"); }

void MainToolbar::ButtonClick(int Index)
{
    // Without a picture only the open button works.
    if (Index != 0 && form_.PS1->PictureWidth() == 0) {
        forms::setHourglass(false);
        return;
    }
    const bool slideWasOn = form_.tim_nextpic->isActive();
    MainMenus &m = *form_.Menus;
    switch (Index) {
    case 1: m.optFile(2); break;
    case 2: form_.PS1->ZoomIn(); break;
    case 3: form_.PS1->ZoomOut(); break;
    case 4: form_.PS1->ZoomReal(); break;
    case 5: form_.nextpic(); break;
    case 6: form_.prevpic(); break;
    case 7:
        // Below button 7, at the middle of the cool bar less 20 twips.
        if (QMenu *slides = m.menu(QStringLiteral("Cmdslides"))) {
            QWidget *bar = form_.CoolBar.widget();
            QWidget *button = form_.findChild<QWidget *>(QStringLiteral("Tbmenu_7"));
            const int x = button ? button->mapTo(bar->parentWidget(), QPoint(0, 0)).x() : bar->x();
            const int y = bar->y() + bar->height() / 2 - forms::twipsToPixelsY(20);
            slides->popup(bar->parentWidget()->mapToGlobal(QPoint(x, y)));
        }
        break;
    case 10: stepInterval(1000, slideWasOn); break;
    case 11: stepInterval(-1000, slideWasOn); break;
    case 12:
        forms::setHourglass(false);
        // A missing updater is skipped silently.
        if (QFileInfo(updaterPath()).isExecutable())
            QProcess::startDetached(updaterPath(), {}, paths::programFolder());
        break;
    case 13: form_.OCbrowse(); break;
    case 15: toggleBestFit(); break;
    case 16: QDesktopServices::openUrl(QUrl(QString::fromLatin1(MainMenus::kUpdatePage))); break;
    case 17: QDesktopServices::openUrl(QUrl(QString::fromLatin1(MainMenus::kTutorialPage))); break;
    case 0:
        form_.ShowOpenDialog();
        break;
    case 8: case 9: case 14:
        m.ShowNotReady();
        break;
    default:
        break;
    }
    emit commandRan(Index);
    form_.PS1->setFocus();
    forms::setHourglass(false);
}

// The interval stays within 1,000 to 65,000 ms; a running show keeps running.
void MainToolbar::stepInterval(int delta, bool wasEnabled)
{
    QTimer *t = form_.tim_nextpic;
    const int next = t->interval() + delta;
    if (next < kMinInterval || next > kMaxInterval)
        return;
    t->stop();
    t->setInterval(next);
    if (wasEnabled)
        t->start();
}

void MainToolbar::toggleBestFit()
{
    const bool on = !form_.Tbmenu15_BestFit;
    form_.Tbmenu_ButtonType(15, on ? 5 : 11);
    for (QAction *a : {form_.Menus->item(QStringLiteral("optView"), 3), form_.Menus->item(QStringLiteral("CmdRightView"), 4)})
        a->setChecked(on);
    form_.PS1->setBestFitMode(on);
    form_.Tbmenu15_BestFit = on;
    config::WriteConfigValue(on ? QStringLiteral("1") : QStringLiteral("0"), config::keys::BestFit);
}
