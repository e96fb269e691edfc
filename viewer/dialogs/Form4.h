#pragma once
#include "viewer/dialogs/ViewerDialog.h"

#include <QImage>
#include <cstdint>

class QCheckBox;
class QLabel;
class QLineEdit;
class chameleonButton;
namespace gdi {
class StdPicture;
}

// Shared with the Scale command: the picture's size at opening, the new
// size after OK, and whether Cancel closed the dialog.
inline int32_t ResizeWidth = 0;
inline int32_t ResizeHeight = 0;
inline bool ResizeCancelled = false;

// "Resize Images": stretches the shown picture to a typed size.
class Form4 : public ViewerDialog {
    Q_OBJECT
public:
    Form4();

    // The largest picture a resize makes, in pixels.
    static constexpr int64_t kMaxPixels = int64_t(64) << 20;
    // The whole picture stretched to width x height with halftone
    // averaging; a null image when it cannot be made.
    static QImage halftoneResize(const gdi::StdPicture &picture, int width, int height);

    QLabel *Image1 = nullptr, *lblWidth = nullptr, *lblHeight = nullptr, *Label2 = nullptr, *Label3 = nullptr;
    QLabel *Label1_0 = nullptr, *Label1_1 = nullptr;
    QLineEdit *txtWidth = nullptr, *txtHeight = nullptr;
    QCheckBox *chkKeepProportions = nullptr;
    chameleonButton *cmdOK = nullptr, *cmdCancel = nullptr, *Helpbutton = nullptr;

    void cmdOK_Click();
    void cmdCancel_MouseUp();

protected:
    void buildControls(QWidget *body) override;
    void Form_Load() override;
    void Form_Unload() override;
    void ApplyLanguage() override;
    bool Form_KeyDown(int KeyCode, int Shift) override;

private:
    void fillIn(bool widthChanged);
    bool fillingWidth_ = false, fillingHeight_ = false;
};
