#pragma once
#include "viewer/dialogs/ViewerDialog.h"

#include <QImage>

class QLabel;
class chameleonButton;
class qrxPicViewer;

// The scan dialog: picks a scanner, scans one picture into its preview and
// hands it to the main window's picture pane. Its Image1 holds the header
// banner every other dialog copies.
class Acquire : public ViewerDialog {
    Q_OBJECT
public:
    Acquire();

    QLabel *Image1 = nullptr; // the shared header banner
    QLabel *Image4 = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label5 = nullptr;
    chameleonButton *Command1 = nullptr; // "&Selection"
    chameleonButton *Command2 = nullptr; // "&Input"
    chameleonButton *Command3 = nullptr; // "&Finish"
    chameleonButton *Cancel = nullptr;
    chameleonButton *Help = nullptr;
    qrxPicViewer *qrxPiScroll1 = nullptr;

    // The buttons' actions.
    void Command1_MouseUp(); // choose the scanner
    void Command2_MouseUp(); // scan
    void Command3_Click();   // hand the picture over
    void Cancel_MouseUp();
    bool scanning() const { return scanning_; }

protected:
    void buildControls(QWidget *body) override;
    void Form_Load() override;
    void EscapeKey() override;
    void closeEvent(QCloseEvent *e) override;

private:
    bool scanning_ = false;
    bool cancelScan_ = false;
    QImage scanned_;
};
