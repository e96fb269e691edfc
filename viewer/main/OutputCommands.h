#pragma once
#include <QObject>
#include <QString>

class Form1;

// The main window's output commands: Save As in nine formats, screen
// capture, wallpaper, the file's properties and printing.
class OutputCommands : public QObject {
    Q_OBJECT
public:
    explicit OutputCommands(Form1 &form);
    ~OutputCommands() override;

    // Saves the shown picture under a chosen name; asks before replacing a
    // file; a failed write is reported. False when nothing was written.
    bool SaveGIF();
    // 0: the whole screen, 1: the active window of this program.
    void optScreen(int Index);
    // 0 Center, 1 Titled (tiled), 2 Stretch.
    void CmdWall(int Index);
    void Propers(const QString &path);
    // Opens the print layout dialog with the picture on screen.
    void PrintCurrentPicture();

    // The Save As list, in its order.
    static QString saveFilter();

private:
    bool SetWallpaper(int style);
    Form1 &form_;
};
