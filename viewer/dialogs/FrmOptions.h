#pragma once
#include "viewer/dialogs/ViewerDialog.h"

#include <QVector>
#include <cstdint>

class QLabel;
class QLineEdit;
class chameleonButton;

// "Options": the thumbnail strip's six colours and the extra cell sizes,
// kept in the settings file for the next start.
class FrmOptions : public ViewerDialog {
    Q_OBJECT
public:
    FrmOptions();

    // The largest extra width or height of a cell.
    static constexpr double kMaxExtra = 200;
    // What "&Default" writes.
    static uint32_t defaultColour(int i) { return i == 3 ? 4227327u : 16777215u; }

    QVector<QLabel *> Thum_backcolor;    // the six swatches
    QVector<chameleonButton *> Colors;   // their "..." buttons
    QVector<chameleonButton *> CmdButton; // 0 Apply, 1 Cancel, 2 Default
    QLineEdit *Wi = nullptr, *He = nullptr;

    uint32_t swatchColour(int i) const { return colours_.value(i); }
    void setSwatchColour(int i, uint32_t colour);
    void loadIni();
    void CmdButton_Click(int Index);
    void Colors_Click(int Index);

protected:
    void buildControls(QWidget *body) override;
    void ApplyLanguage() override {}
    void Form_Load() override { loadIni(); }

private:
    QVector<uint32_t> colours_;
};
