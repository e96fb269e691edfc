#pragma once
#include <QString>
#include <array>
#include <cstdint>

class QWidget;

// The colour chooser for the viewer's dialogs: a host gives the current
// colour, a title, the owner window and the dialog flags, shows it and reads
// SelectedColour. Title and centring are shared by all handlers: the last
// value set is what the next dialog uses. Colours are 0x00BBGGRR.
class ICDLG_ColorDialogHandler {
public:
    // Dialog flags the handler knows.
    enum : int32_t { CC_RGBINIT = 1, CC_FULLOPEN = 2, CC_ENABLEHOOK = 16 };
    // Errors raised (object errors of this class).
    static constexpr int ErrInvalidWindow = -2147221504 + 17121;   // 0x800442E1
    static constexpr int ErrComponentFailure = -2147221504 + 17122; // 0x800442E2

    ICDLG_ColorDialogHandler();

    void Init(int32_t InitialColour, const QString &DialogTitle, int64_t HWndOwner, int32_t Flags);
    int64_t HWndOwner() const { return hWndOwner_; }
    // A handle > 0 that names no window raises "Invalid window handle".
    void setHWndOwner(int64_t value);
    int32_t Flags() const { return flags_; }
    void setFlags(int32_t value) { flags_ = value; }
    int32_t InitialColour() const { return initialColour_; }
    void setInitialColour(int32_t value) { initialColour_ = value; }
    int32_t SelectedColour() const { return selectedColour_; }
    static QString DialogTitle();
    static void setDialogTitle(const QString &value);
    static bool CenterDialog();
    static void setCenterDialog(bool value);

    // Shows the dialog modally: true when a colour was chosen.
    bool Show();

    // The custom-colour slots as the last Show left them.
    const std::array<uint32_t, 16> &CustomColours() const { return customColours_; }

private:
    [[noreturn]] static void raise(int number, const QString &description);
    QWidget *ownerWidget() const;

    int32_t flags_ = 0;
    int64_t hWndOwner_ = 0;
    int32_t initialColour_ = 0;
    int32_t selectedColour_ = -1;
    bool customColoursReady_ = false;
    std::array<uint32_t, 16> customColours_{};
};
