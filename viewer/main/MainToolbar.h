#pragma once
#include <QImage>
#include <QObject>
#include <QVector>

class Form1;
class QWidget;
class chameleonButton;

// The main window's toolbar Tbmenu (buttons 0 to 17 on band 1 of the cool
// bar) and its command routine, which the menus and keys reuse by index.
class MainToolbar : public QObject {
    Q_OBJECT
public:
    explicit MainToolbar(Form1 &form);

    // Makes the buttons on band 1 and puts the address box and its open
    // button on band 2.
    void build();
    // Places the visible bands from the top of the cool bar, and their contents.
    void layoutBands();
    void setBandVisible(int band, bool visible);
    QVector<chameleonButton *> Tbmenu;

    // A button of the window's toolbars: flat on the bar's grey, with its
    // icon (and a hover icon unless null).
    static void styleButton(chameleonButton *b, const QImage &normal, const QImage &over = QImage());

    // The command of button Index; without a picture only Open (0) runs.
    void ButtonClick(int Index);

    // The slide interval moves in steps of 1,000 ms within these bounds.
    static constexpr int kMinInterval = 1000, kMaxInterval = 65000;
    // Where the updater is looked for, below the program folder.
    static QString updaterPath();

signals:
    // A command ran (tests follow the routine through it).
    void commandRan(int Index);

private:
    QWidget *band_[2] = {};
    void toggleBestFit();
    void stepInterval(int delta, bool wasEnabled);
    Form1 &form_;
};
