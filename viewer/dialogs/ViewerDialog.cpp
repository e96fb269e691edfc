/*
 * Gives every viewer dialog its shared life cycle and keyboard behaviour. Each object registers
 * itself in a list for UnloadAll. Load builds a fresh body widget, creates the controls, watches
 * their events, then runs the language, banner and Form_Load steps in that order. Unload hides the
 * dialog, detaches the body and deletes it later. A released dialog also clears its dialog<T>()
 * slot and deletes itself. One event filter handles Enter (the default button), key preview and
 * Esc, focus colours and banner dragging for every control watched at load.
 */
#include "viewer/dialogs/ViewerDialog.h"

#include "viewer/dialogs/Acquire.h"
#include "controls/LanguageTable.h"
#include "controls/ControlArt.h"
#include "controls/chameleonButton.h"
#include "controls/qrxSlider.h"
#include "platform/forms/Events.h"
#include "platform/forms/InputCodes.h"
#include "platform/forms/Numbers.h"
#include "platform/forms/Responder.h"
#include "platform/profile/ConfigFile.h"
#include "platform/shell/ShellOpen.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QScreen>
#include <QWindow>

namespace {

// Every dialog object alive, in order of creation.
QList<ViewerDialog *> &allDialogs()
{
    // The list is built on first use, so any dialog constructed at any time can register itself.
    static QList<ViewerDialog *> list;
    return list;
}

const QColor kDialogBack(224, 224, 224);  // &HE0E0E0
const QColor kFocusBack(181, 190, 214);   // &HD6BEB5
const char *kFocusColoursProperty = "vistrelFocusColours";
const char *kKeepEnterProperty = "vistrelKeepEnter";

bool isEnter(const QKeyEvent *ke)
{
    // Keypad Enter and Meta combinations still count as Enter; Ctrl, Alt or Shift with Enter do
    // not.
    return (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) &&
           !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
}

bool pressable(const chameleonButton *b)
{
    // Enabled() is the button's own flag, while isEnabled() is also false under a disabled parent;
    // both must hold.
    return b && !b->isHidden() && b->Enabled() && b->isEnabled();
}

// A left click in the middle of the button, as the mouse gives it.
void pressButton(chameleonButton *b)
{
    // Sending a press and then a release at the centre gives the button a full left click, so
    // MouseUp handlers fire with the left button as from a real mouse.
    const QPointF at(b->width() / 2.0, b->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, b->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(b, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, b->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(b, &release);
}

void setBase(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}

} // namespace

ViewerDialog::ViewerDialog(const QString &name, const QString &designCaption, QSize clientSize, Traits traits)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      designCaption_(designCaption), clientSize_(clientSize), traits_(traits)
{
    // Registered here and removed in the destructor, so the list holds exactly the live objects.
    allDialogs().append(this);
    setObjectName(name);
    QPalette p = palette();
    p.setColor(QPalette::Window, kDialogBack);
    setPalette(p);
    setAutoFillBackground(true);
    setFixedSize(clientSize);
}

// A dialog deleted directly, as UnloadAll does, still empties its slot, so dialog<T>() never
// returns a freed object.
ViewerDialog::~ViewerDialog()
{
    allDialogs().removeAll(this);
    if (clearSlot_)
        clearSlot_();
}

void ViewerDialog::Load()
{
    // dialog<T>() calls Load on every reference, so a loaded dialog must return at once.
    if (loaded_)
        return;
    // Set before the controls are built, so a Load reached again during building or the load steps
    // returns without building twice.
    loaded_ = true;
    setWindowTitle(designCaption_);
    // A new body is made on each load, because Unload deleted the previous one.
    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("body"));
    body_->setGeometry(0, 0, clientSize_.width(), clientSize_.height());
    buildControls(body_);
    // Runs after buildControls, so it covers the controls existing now; controls added later are
    // not watched.
    watchKeys(this);
    if (languageWanted())
        ApplyLanguage();
    bannerStep();
    Form_Load();
    if (traits_.pointer & ResetOnLoad)
        forms::setHourglass(false);
}

void ViewerDialog::bannerStep()
{
    if (!banner_)
        return;
    banner_->setPixmap(bannerPicture());
}

void ViewerDialog::Unload()
{
    // unloading_ stops a second Unload started from Form_Unload or from the hide/done path from
    // running the teardown twice.
    if (!loaded_ || unloading_)
        return;
    unloading_ = true;
    // done() ends a running modal loop, so ShowModal returns. It then finds loaded_ false and does
    // not unload again.
    if (isVisible())
        done(QDialog::Rejected);
    hide();
    Form_Unload();
    if (traits_.pointer & ResetOnUnload)
        forms::setHourglass(false);
    // The controls go; a handler of one of them may still be running, so
    // they are deleted once the events return.
    QWidget *old = body_;
    body_ = nullptr;
    banner_ = nullptr;
    old->hide();
    // Detaching matters because the next load's watchKeys searches all descendants of the dialog.
    // Without it, the old controls, still waiting for deletion, would be watched again.
    old->setParent(nullptr);
    old->deleteLater();
    loaded_ = false;
    unloading_ = false;
    emit Unloaded();
    // A kept dialog stays in its slot and builds new controls at its next Load.
    if (traits_.released) {
        if (clearSlot_)
            clearSlot_();
        clearSlot_ = nullptr;
        deleteLater();
    }
}

void ViewerDialog::prepareShow(QWidget *owner)
{
    Load();
    // windowFlags() is passed back because setParent otherwise resets the flags and the dialog
    // would lose its window frame.
    if (owner && parentWidget() != owner)
        setParent(owner, windowFlags());
    // Only the first showing centres the dialog on the primary screen; later showings keep
    // wherever it was moved.
    if (!centred_) {
        centred_ = true;
        if (QScreen *s = QGuiApplication::primaryScreen())
            move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
}

void ViewerDialog::ShowModal(QWidget *owner)
{
    prepareShow(owner);
    setModal(true);
    // The object can be deleted while the modal loop runs, for example by UnloadAll. The QPointer
    // then becomes null and nothing more is touched. A dialog still loaded after the loop is
    // unloaded, so ShowModal always returns with it unloaded.
    QPointer<ViewerDialog> guard(this);
    forms::responder().showModal(*this);
    if (guard && loaded_)
        Unload();
}

void ViewerDialog::ShowModeless(QWidget *owner)
{
    prepareShow(owner);
    setModal(false);
    show();
    raise();
    activateWindow();
}

QWidget *ViewerDialog::control(const QString &name, int index) const
{
    if (!body_)
        return nullptr;
    // For example, name "Colors" with index 2 searches for "Colors_2". The search covers all
    // descendants of the body and returns null before load.
    const QString full = index < 0 ? name : QStringLiteral("%1_%2").arg(name).arg(index);
    return body_->findChild<QWidget *>(full);
}

bool ViewerDialog::languageWanted()
{
    bool ok = false;
    // An empty, unreadable or zero "lang" value leaves the language step out.
    const double v = forms::parseNumber(config::ReadConfigValue(config::kSection, config::keys::lang), &ok);
    return ok && v != 0;
}

void ViewerDialog::ApplyLanguage()
{
    language::ApplyLanguageWindow(this, objectName());
}

QPixmap ViewerDialog::bannerPicture()
{
    // Referring to Acquire creates and loads it hidden if it is not yet loaded, so every banner
    // shows that dialog's Image1 picture.
    return dialog<Acquire>().Image1->pixmap();
}

void ViewerDialog::UnloadAll()
{
    // Copies: unloading releases objects.
    const QList<ViewerDialog *> list = allDialogs();
    // Each dialog is checked against the live list before it is unloaded, because the list can
    // change while the loop runs.
    for (ViewerDialog *d : list)
        if (allDialogs().contains(d))
            d->Unload();
    // Kept dialogs still hold their slots. Clearing them and nulling clearSlot_ empties each slot
    // before deletion, and the destructor does not clear it again.
    for (ViewerDialog *d : allDialogs())
        if (d->clearSlot_) {
            d->clearSlot_();
            d->clearSlot_ = nullptr;
        }
    const QList<ViewerDialog *> rest = allDialogs();
    // A copy is deleted, since each destructor removes itself from allDialogs() during qDeleteAll.
    qDeleteAll(rest);
}

void ViewerDialog::ShowHelp()
{
    shell::ShowHelp();
}

// ---- Controls --------------------------------------------------------------

QLabel *ViewerDialog::addBanner(QWidget *parent, const QString &name, int x, int y)
{
    // Only the last banner added is remembered for the banner step. The white one-pixel line is
    // placed just under the banner's 79-pixel height.
    banner_ = new QLabel(parent);
    banner_->setObjectName(name);
    banner_->setGeometry(x, y, 445, 79);
    auto *line = new QWidget(parent);
    line->setObjectName(QStringLiteral("Line1"));
    line->setGeometry(x, y + 79, 445, 1);
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, Qt::white);
    line->setPalette(p);
    return banner_;
}

void ViewerDialog::enableBannerDrag(QWidget *banner)
{
    dragBanner_ = banner;
    banner->installEventFilter(this);
}

chameleonButton *ViewerDialog::addButton(QWidget *parent, const QString &name, const QString &caption,
                                         const QRect &r)
{
    auto *b = new chameleonButton(parent);
    b->setObjectName(name);
    b->setGeometry(r);
    b->setCaption(caption);
    return b;
}

QLabel *ViewerDialog::addLabel(QWidget *parent, const QString &name, const QString &caption, const QRect &r)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    l->setText(caption);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setGeometry(r);
    return l;
}

qrxSlider *ViewerDialog::horizontalSlider(QWidget *parent, const QString &name, const QRect &r)
{
    auto *s = new qrxSlider(parent);
    s->setObjectName(name);
    s->setOrientation(0);
    s->setRailStyle(2);
    s->setBackColor(0xE0E0E0);
    s->setSliderIcon(ControlArt::sliderThumb());
    // Only x, y and width come from r; the slider keeps the height it reports itself.
    s->setGeometry(r.x(), r.y(), r.width(), s->height());
    return s;
}

QLineEdit *ViewerDialog::addTextBox(QWidget *parent, const QString &name, const QString &text, const QRect &r)
{
    auto *t = new QLineEdit(text, parent);
    t->setObjectName(name);
    t->setGeometry(r);
    setBase(t, Qt::white);
    return t;
}

void ViewerDialog::onClick(chameleonButton *button, std::function<void()> handler)
{
    // The connection's context is the dialog, so the handler is dropped when the dialog is
    // destroyed.
    connect(button, &chameleonButton::Click, this, [handler] { handler(); });
}

void ViewerDialog::onMouseUp(chameleonButton *button, std::function<void(int)> handler)
{
    // Only the button number reaches the handler; the shift state and coordinates are ignored.
    connect(button, &chameleonButton::MouseUp, this,
            [handler](short &Button, short &, float &, float &) { handler(Button); });
}

void ViewerDialog::keepEnter(QWidget *w) { w->setProperty(kKeepEnterProperty, true); }

void ViewerDialog::setDefaultButtons(std::initializer_list<chameleonButton *> buttons)
{
    // The new list replaces the old one. Entries are QPointers, so a deleted button becomes null
    // and pressable() skips it.
    defaultButtons_.clear();
    for (chameleonButton *b : buttons)
        defaultButtons_.append(b);
}

chameleonButton *ViewerDialog::defaultButton() const
{
    // The first pressable button in the order given wins, so a later one serves as a fallback when
    // the earlier is hidden or disabled.
    for (chameleonButton *b : defaultButtons_)
        if (pressable(b))
            return b;
    return nullptr;
}

void ViewerDialog::useFocusColours(QLineEdit *box)
{
    box->setProperty(kFocusColoursProperty, true);
    // The colours themselves change in eventFilter, on FocusIn and FocusOut.
    box->installEventFilter(this);
}

// ---- Events ----------------------------------------------------------------

void ViewerDialog::watchKeys(QWidget *w)
{
    w->installEventFilter(this);
    for (QWidget *child : w->findChildren<QWidget *>())
        child->installEventFilter(this);
}

bool ViewerDialog::eventFilter(QObject *watched, QEvent *e)
{
    switch (e->type()) {
    case QEvent::KeyPress: {
        auto *ke = static_cast<QKeyEvent *>(e);
        // Enter is answered where it arrives, the focused control (not again
        // by the parents a box passes it on to).
        QWidget *focused = focusWidget() ? focusWidget() : this;
        // For example, with the focus in a line edit, Enter arrives there first and the default
        // button is pressed. The copies passed on to body_ and the dialog fail watched == focused
        // and are skipped. Multi-line editors and keepEnter boxes keep Enter.
        if (isEnter(ke) && watched == focused && !watched->property(kKeepEnterProperty).toBool() &&
            !qobject_cast<QPlainTextEdit *>(watched) && !qobject_cast<QTextEdit *>(watched)) {
            auto *button = qobject_cast<chameleonButton *>(watched);
            // A focused button that can be pressed takes Enter itself instead of the default
            // button.
            chameleonButton *target = pressable(button) ? button : defaultButton();
            if (target) {
                pressButton(target);
                return true;
            }
        }
        // Without key preview, keys pass normally, and Esc reaches QDialog, which calls reject().
        if (!traits_.keyPreview)
            break;
        // Each key is previewed once, by the widget that has it first.
        // A key a control leaves goes on to its parents; Form_KeyDown
        // answers the same for it each time and acts only once.
        if (Form_KeyDown(input::keyCode(ke), input::shiftCode(ke->modifiers())))
            return true;
        // Esc is consumed even when escape is false, so QDialog's own Esc handling never runs
        // while key preview is on.
        if (ke->key() == Qt::Key_Escape) {
            if (traits_.escape)
                EscapeKey();
            return true;
        }
        break;
    }
    case QEvent::FocusIn:
        if (watched->property(kFocusColoursProperty).toBool())
            setBase(static_cast<QWidget *>(watched), kFocusBack);
        break;
    case QEvent::FocusOut:
        if (watched->property(kFocusColoursProperty).toBool())
            setBase(static_cast<QWidget *>(watched), Qt::white);
        break;
    case QEvent::MouseButtonPress:
        // startSystemMove passes the drag to the window system; returning true keeps the press
        // from the banner.
        if (watched == dragBanner_ && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
            if (QWindow *win = windowHandle())
                win->startSystemMove();
            return true;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, e);
}

bool ViewerDialog::event(QEvent *e)
{
    // Activations are handled only while the dialog is loaded; an unloaded dialog that is
    // activated runs no Form_Activate.
    if (e->type() == QEvent::WindowActivate && loaded_) {
        if (traits_.pointer & ResetOnActivate)
            forms::setHourglass(false);
        Form_Activate();
    }
    return QDialog::event(e);
}

void ViewerDialog::closeEvent(QCloseEvent *e)
{
    // A close is always accepted, so Form_Unload cannot stop the window from unloading.
    e->accept();
    Unload();
}

void ViewerDialog::reject()
{
    // Esc without key preview, or the window's close: unload as the close
    // button does, unless the dialog takes no Esc.
    if (traits_.escape || !isVisible())
        Unload();
}
