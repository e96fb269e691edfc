#pragma once
#include "platform/gdi/StdPicture.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSystemTrayIcon;
class qrxPicViewer;
class MediaPlayer;
class FlashPlayer;
namespace dde {
class Source;
}

namespace tarvo {

class Form2;
class PicturePreload;

// The quick viewer's window: shows the file named on the command line,
// steps through the other files of its folder, plays media, hands web pages
// to the browser, sits in the notification area while hidden and hands the
// shown file to the viewer. One instance runs per program folder: a second
// start passes its command line on and ends.
class Form1 : public QMainWindow {
    Q_OBJECT

public:
    explicit Form1(QWidget *parent = nullptr);
    ~Form1() override;

    // The start-up with the command line. False when another instance took
    // the command line over and this one is to end.
    bool Form_Load(const QString &commandLine);

    // The program's arguments as one absolute path: split by a shell it is
    // joined again; a path wrapped in double quotes that names no file is
    // taken without them.
    static QString CommandLine(const QStringList &args);
    static QString StripPath(const QString &path);
    // Whether the file is played or handed on rather than decoded.
    static bool isMediaFile(const QString &path);
    // The picture decoded ahead of the window; loadPic takes it for its file.
    void setPreload(PicturePreload *preload) { preload_ = preload; }
    void nextPic();
    void prevPic();
    void loadPic(const QString &path);
    void SelectFileFormat(const QString &path);
    void AddTray();
    // Stores the shown path under "atob" for the viewer; false when it could
    // not be written.
    bool AtoPb();
    // Passes a command line to the running instance; false when it refused
    // it or never got it.
    bool LinkAndSendMessage(const QString &text);

    // A command line from another start (the DDE execute).
    bool LinkExecute(const QString &cmd);
    // The menu's items: 0 "Viewer...", 2 "Exit...".
    void Opt_Click(int index);
    void PageButton_Click(int index);
    void FitButton_Click();

    // State, for the host and tests.
    QString fileName() const { return fileName_; }
    QString folder() const { return folder_; }
    const QStringList &folderList() const { return folderList_; }
    int position() const { return position_; }
    // The file shown or played last; empty after a file that could not be
    // read.
    QString shownFile() const { return shownFile_; }
    // True while the window says that the last file could not be read.
    bool showsUnreadable() const { return unreadable_; }

    // Starts a program of the suite; replaceable for tests.
    static std::function<bool(const QString &program)> &programStarter();

    // The file patterns of the folder list.
    static const QStringList &filePatterns();

    // ---- Controls --------------------------------------------------------
    qrxPicViewer *qrxPicViewer1;
    FlashPlayer *ShockwaveFlash1;
    MediaPlayer *MediaPlayer1;
    QWidget *Picture1;
    QLabel *Label1;
    // Over the pane: why no picture is shown.
    QLabel *lblUnreadable;
    QLineEdit *Text1;
    QCheckBox *FitButton;
    std::vector<QLabel *> PageButton;
    QMenu *Menu;
    std::vector<QAction *> Opt;
    Form2 *form2;
    QSystemTrayIcon *tray = nullptr;

signals:
    // The window was unloaded: the program ends.
    void Unloaded();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openCommandLine(const QString &path);
    void setFolder(const QString &path);
    void showPosition();
    // A picture file as the pane shows it; empty when it cannot be read.
    gdi::StdPicture readPicture(const QString &path) const;
    // Shows the window while path's picture is still being decoded.
    void showWhileDecoding(const QString &path);
    // Clears the picture and says that path could not be read; with an
    // empty path, takes the words away again.
    void sayUnreadable(const QString &path);
    // Hides the window, or minimizes it where no notification area is.
    void hideWindow();
    void bringBack();
    void layoutForm();
    int stripRightWidth() const;
    int fitWidth() const;
    void trayActivated(int reason);

    dde::Source *DdeSource;
    PicturePreload *preload_ = nullptr;
    QString fileName_, folder_, shownFile_;
    QStringList folderList_;
    int position_ = 0;
    bool unloaded_ = false;
    bool unreadable_ = false;
};

} // namespace tarvo
