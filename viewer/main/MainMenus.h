#pragma once
#include <QHash>
#include <QObject>
#include <QString>
#include <QVector>
#include <cstdint>

class QAction;
class QMenu;
class QMenuBar;
class Form1;

// The main window's menus: the eight drop-down menus of the menu bar and
// the hidden menus that serve as popups (picture pane, bottom strip,
// thumbnail, slide show), built from one table. Every item is a QAction
// named as its group ("optFile_0" for item 0 of optFile, "optBlur" for a
// single item); a submenu is a QMenu of that name.
class MainMenus : public QObject {
    Q_OBJECT
public:
    struct Item {
        int8_t depth;       // 0 a menu of the bar, 1 its item, 2 an item of a submenu
        const char *group;
        int16_t index;      // -1: a single item
        const char *caption;
        const char *shortcut;
        uint8_t flags;      // below
    };
    // Markable items can carry a check mark.
    enum Flag : uint8_t { Hidden = 1, Disabled = 2, Checked = 4, Submenu = 8, Popup = 16, Markable = 32 };
    static const QVector<Item> &items();

    MainMenus(Form1 &form, QMenuBar *bar);

    // An item by group and index (-1 for a single item); null when there is none.
    QAction *item(const QString &group, int index = -1) const;
    // The members of a group by index; missing indexes are null.
    QVector<QAction *> group(const QString &group) const;
    QMenu *menu(const QString &name) const;

    // Runs the click of an item, as choosing it does.
    void run(const QString &group, int index);

    // ---- Click handlers, each with the member's index ----------------------
    void optFile(int Index);
    void optEdit(int Index);
    void optView(int Index);
    void optTools(int Index);
    void OptFav(int Index);
    void Dip(int Index);
    void CmdLanguages(int Index);
    void CmdRight(int Index);
    void CmdRightmdi(int Index);
    void CmdRightView(int Index);
    void CmdRightEdit(int Index);
    void optBottomMenu(int Index);
    void optBasket(int Index);
    // A favourite or an editor of the run-time items (index from 1).
    void mnuFav(int Index);
    void Dip_S(int Index);
    void CmdUsinghelp();
    void CmdOnlineUpdate();
    void CmdEnterReg();
    void CmdScenter();
    // The pan window, the scroll bars, drag scrolling and hot tracking on/off.
    void Smallfrm();
    void Scrollshow();
    void Dragpic();
    void ToggleHotTrack();
    void ToolbarBandToggle(int Index);
    // The effects dialog's index of an effect item, -1 for other groups.
    static int effectIndex(const QString &group);
    // Shows the copy/move dialog; caption: the Edit menu's "Copy to..." or
    // "Move to..." in place of the design caption.
    void showMovefile(bool move, bool caption);
    // The window was activated: the first time after the load it builds the
    // slide list and the editors menu.
    void Form_Activate();
    // The window took the focus: Paste is on while the clipboard holds a picture.
    void Form_GotFocus();
    // A command whose window is not part of this build yet.
    void ShowNotReady();

    // Opens one of the web pages below in the user's browser.
    static void openPage(const char *address);
    // The addresses of the update, tutorial and support pages.
    static const char *const kUpdatePage, *const kTutorialPage, *const kSupportPage;
    // The maker's home page (the logo's link).
    static const char *const kHomePage;

signals:
    // A handler has run (tests follow commands through it).
    void commandRan(const QString &group, int index);
    // An item was chosen: the group's click with the member's index (-1 for
    // a single item). A submenu's item raises it too when it opens.
    void clicked(const QString &group, int index);

private:
    void setBandVisible(int band, bool on);
    Form1 &form_;
    QHash<QString, QAction *> actions_;
    QHash<QString, QMenu *> menus_;
};
