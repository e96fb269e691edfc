#pragma once
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QVector>
#include <functional>

class QLabel;
class QLineEdit;
class chameleonButton;
class qrxSlider;

// The behaviour every viewer dialog shares: one program-wide object per
// dialog class (dialog<T>()), loading without showing, the language step,
// the header banner copied from the scan dialog, the pointer reset, Enter
// (the default button), Escape and the dialog's own key handlers (form-level
// key preview), Help, and the banner that drags its window. A dialog builds
// its controls in buildControls; they live until it unloads. A released
// dialog empties its slot on unload, so the next reference makes a new
// object; a kept one stays and builds its controls again at the next load.
class ViewerDialog : public QDialog {
    Q_OBJECT
public:
    // When the default pointer comes back.
    enum PointerReset { ResetNone = 0, ResetOnLoad = 1, ResetOnActivate = 2, ResetOnUnload = 4 };
    struct Traits {
        bool released = true;       // the slot empties on unload
        int pointer = ResetOnLoad;  // PointerReset flags
        bool escape = true;         // Esc runs EscapeKey
        bool keyPreview = true;     // keys reach Form_KeyDown first
    };
    // name is the dialog's class name: its objectName and the name of its
    // rows in the language table.
    ViewerDialog(const QString &name, const QString &designCaption, QSize clientSize, Traits traits);
    ~ViewerDialog() override;

    bool isLoaded() const { return loaded_; }
    // Builds the controls and runs the load steps, once until the unload.
    void Load();
    // Hides the dialog, runs its unload step and takes its controls down;
    // a released dialog then leaves its slot and is deleted.
    void Unload();
    // Loads and shows the dialog modal; returns once it has unloaded.
    void ShowModal(QWidget *owner = nullptr);
    // Loads and shows the dialog modeless, owned by owner.
    void ShowModeless(QWidget *owner);

    // A control by its name (and index within its group).
    QWidget *control(const QString &name, int index = -1) const;
    // The button Enter presses now, or null.
    chameleonButton *defaultButton() const;

    // True when "lang" holds a number other than 0.
    static bool languageWanted();
    // The shared header banner (the scan dialog's Image1, loading it hidden).
    static QPixmap bannerPicture();
    // Unloads every loaded dialog and releases every dialog object.
    static void UnloadAll();
    // The default help page, shown by every Help button.
    static void ShowHelp();

    // Set by dialog<T>() so a released dialog can empty its slot.
    void setSlotClearer(std::function<void()> clear) { clearSlot_ = std::move(clear); }

signals:
    void Unloaded();

protected:
    // Creates the controls as children of body.
    virtual void buildControls(QWidget *body) = 0;
    // The dialog's own load step, after the language and banner steps.
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    virtual void Form_Unload() {}
    // The language step's work when "lang" is not 0: the rows of the
    // language table named as the dialog (its objectName); dialogs with a
    // variant override it.
    virtual void ApplyLanguage();
    // Esc: unloads, unless the dialog does something else.
    virtual void EscapeKey() { Unload(); }
    // Key-down with the key code and shift state (1 Shift, 2 Ctrl, 4 Alt);
    // true when the key was used.
    virtual bool Form_KeyDown(int KeyCode, int Shift) { return false; }

    // Control helpers; geometry in pixels of the dialog's inner area.
    QLabel *addBanner(QWidget *body, const QString &name, int x = 0, int y = 0);
    void enableBannerDrag(QWidget *banner);
    chameleonButton *addButton(QWidget *body, const QString &name, const QString &caption, const QRect &r);
    QLabel *addLabel(QWidget *body, const QString &name, const QString &caption, const QRect &r);
    // A horizontal slider of the dialogs' look (its own height).
    qrxSlider *horizontalSlider(QWidget *body, const QString &name, const QRect &r);
    QLineEdit *addTextBox(QWidget *body, const QString &name, const QString &text, const QRect &r);
    // Handlers on a button's Click (mouse click or Space) or MouseUp (any
    // mouse button released after a press on it; never the keyboard).
    void onClick(chameleonButton *button, std::function<void()> handler);
    void onMouseUp(chameleonButton *button, std::function<void(int Button)> handler);
    // A text box that turns &HD6BEB5 with the focus and white without.
    void useFocusColours(QLineEdit *box);
    QWidget *body() const { return body_; }
    // The buttons Enter presses: the first one shown and enabled. A
    // focused button takes Enter itself; boxes marked with keepEnter and
    // multi-line text keep it.
    void setDefaultButtons(std::initializer_list<chameleonButton *> buttons);
    static void keepEnter(QWidget *w);

    bool eventFilter(QObject *watched, QEvent *e) override;
    bool event(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    // Loads, takes the owner and centres the dialog on its first showing.
    void prepareShow(QWidget *owner);
    void watchKeys(QWidget *w);
    void bannerStep();

    QString designCaption_;
    QSize clientSize_;
    Traits traits_;
    bool loaded_ = false;
    bool unloading_ = false;
    bool centred_ = false;
    QWidget *body_ = nullptr;
    QLabel *banner_ = nullptr;
    QPointer<QWidget> dragBanner_;
    std::function<void()> clearSlot_;
    QVector<QPointer<chameleonButton>> defaultButtons_;
};

// The program-wide slot of a dialog class.
template <class T>
T *&dialogSlot()
{
    static T *slot = nullptr;
    return slot;
}

// Refers to the dialog: creates the object when the slot is empty and loads
// it (hidden) when it is not loaded.
template <class T>
T &dialog()
{
    T *&slot = dialogSlot<T>();
    if (!slot) {
        slot = new T;
        slot->setSlotClearer([] { dialogSlot<T>() = nullptr; });
    }
    slot->Load();
    return *slot;
}

// The dialog if its object exists, without creating or loading it.
template <class T>
T *dialogIfCreated()
{
    return dialogSlot<T>();
}
