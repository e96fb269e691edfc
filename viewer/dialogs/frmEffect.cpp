/*
 * Runs one of the image control's effects on a private copy of the main pane's picture, with up to
 * three slider amounts, and also serves as the JPEG quality panel for saving. Form_Load copies the
 * pane's picture into original_ and into control_. Filter_no then lays out the rows for one
 * effect, stores its index in effect_ and shows the dialog modal. Preview runs
 * Filter_Apply(effect_) on control_ and pushes the result to the pane; Restore and Cancel put
 * original_ back, and Apply only closes. Filter_Apply needs control_, so nothing runs before the
 * first Form_Load.
 */
#include "viewer/dialogs/frmEffect.h"

#include "viewer/dialogs/DialogHost.h"
#include "viewer/dialogs/SaveFailure.h"
#include "controls/chameleonButton.h"
#include "platform/forms/Error.h"
#include "platform/forms/Events.h"
#include "platform/forms/Log.h"
#include "platform/forms/Numbers.h"
#include "platform/forms/Responder.h"
#include "platform/forms/ResumeNext.h"
#include "platform/gdi/StdPicture.h"
#include "platform/imagecontrol/ImageControl.h"
#include "controls/qrxPicViewer.h"
#include "controls/qrxSlider.h"

#include <QFrame>
#include <QLabel>
#include <functional>
#include <new>

namespace {

// One step of an effect; a failing step is skipped.
constexpr forms::ResumeNext<forms::Error, std::bad_alloc> step{lcViewer};

// A slider setter that refuses a value (error 380) leaves it as it is.
constexpr forms::ResumeNext<forms::Error> trySet{lcViewer};

} // namespace

frmEffect::frmEffect()
    : ViewerDialog(QStringLiteral("frmEffect"), QString(), QSize(445, 330), {false, ResetOnActivate})
{
}

frmEffect::~frmEffect() = default;

void frmEffect::buildControls(QWidget *body)
{
    Image1 = addBanner(body, QStringLiteral("Image1"));
    Title = addLabel(body, QStringLiteral("Title"), QStringLiteral("Label2"), QRect(16, 16, 300, 22));
    QFont bold = Title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 3);
    Title->setFont(bold);
    QPalette white = Title->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    Title->setPalette(white);
    Label2 = addLabel(body, QStringLiteral("Label2"),
                      QStringLiteral("Choose Adjust Items from the drop-down menu on the left. "), QRect(16, 44, 340, 30));
    Label2->setPalette(white);
    Label3 = addLabel(body, QStringLiteral("Label3"), QStringLiteral(" Adjust... "), QRect(16, 88, 200, 16));
    // Both vectors are cleared before filling so that their indices stay fixed: Label1 0-2 and
    // ChangeValue 0-2 are the three rows, then the JPEG panel adds Label1 3-4 and ChangeValue 3.
    Label1.clear();
    ChangeValue.clear();
    // The three arrays run in step: row i gets captions[i], is named sliderNames[i] and is stored
    // through sliders[i] into v1, V2 or V3; rows sit 40 pixels apart, starting at y = 112.
    const char *captions[3] = {" Height ", " Weight ", " Smooth "};
    qrxSlider **sliders[3] = {&v1, &V2, &V3};
    const char *sliderNames[3] = {"v1", "V2", "V3"};
    for (int i = 0; i < 3; ++i) {
        const int y = 112 + i * 40;
        Label1.append(addLabel(body, QStringLiteral("Label1_%1").arg(i), QString::fromLatin1(captions[i]),
                               QRect(24, y + 4, 120, 16)));
        qrxSlider *s = horizontalSlider(body, QString::fromLatin1(sliderNames[i]), QRect(150, y + 2, 220, 0));
        // If the slider refuses this maximum, trySet swallows the error and the slider keeps its
        // own range.
        trySet([&] { s->setMax(100); });
        s->setShowValueTip(false);
        *sliders[i] = s;
        ChangeValue.append(addLabel(body, QStringLiteral("ChangeValue_%1").arg(i), QStringLiteral("0"),
                                    QRect(380, y + 4, 50, 16)));
        // i and s are captured by value, so each row's lambda updates only that row's value label.
        connect(s, &qrxSlider::ValueChanged, this, [this, i, s] { ChangeValue[i]->setText(QString::number(s->Value())); });
    }
    // The JPEG panel covers the area of the rows (y 84 to 214) and stays hidden until Filter_no(9)
    // shows it.
    SaveJPEG = new QFrame(body);
    SaveJPEG->setObjectName(QStringLiteral("SaveJPEG"));
    SaveJPEG->setGeometry(8, 84, 429, 130);
    SaveJPEG->setFrameShape(QFrame::Box);
    SaveJPEG->setAutoFillBackground(true);
    SaveJPEG->hide();
    Label4 = addLabel(SaveJPEG, QStringLiteral("Label4"), QStringLiteral(" Adjust "), QRect(8, 8, 200, 16));
    V4 = horizontalSlider(SaveJPEG, QStringLiteral("V4"), QRect(16, 44, 397, 0));
    trySet([&] { V4->setMax(100); });
    trySet([&] { V4->setValue(90); });
    V4->setShowValueTip(true);
    Label1.append(addLabel(SaveJPEG, QStringLiteral("Label1_3"), QStringLiteral("Best Compression"),
                           QRect(16, 72, 150, 16)));
    Label1.append(addLabel(SaveJPEG, QStringLiteral("Label1_4"), QStringLiteral("Best Quality"),
                           QRect(300, 72, 113, 16)));
    Label1[4]->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // Starts at " 90" to match the value just given to V4, because no change signal has fired yet.
    ChangeValue.append(addLabel(SaveJPEG, QStringLiteral("ChangeValue_3"), QStringLiteral(" 90"), QRect(190, 72, 50, 16)));
    // The label follows the slider however it moves (drag, keys, click).
    connect(V4, &qrxSlider::ValueChanged, this, [this] { ChangeValue[3]->setText(QStringLiteral(" %1").arg(V4->Value())); });

    Buttonsp.clear();
    const char *buttons[4] = {"&Cancel", "&Apply", "&Preview", "&Restore"};
    const int xs[4] = {344, 128, 24, 236}; // Preview, Apply, Restore, Cancel from the left
    for (int i = 0; i < 4; ++i) {
        chameleonButton *b =
            addButton(body, QStringLiteral("Buttonsp_%1").arg(i), QString::fromLatin1(buttons[i]), QRect(xs[i], 290, 89, 25));
        Buttonsp.append(b);
        onClick(b, [this, i] { Buttonsp_Click(i); });
    }
    // Ok and this second Cancel sit exactly where Restore and Cancel are, and stay hidden until
    // the JPEG panel replaces the four effect buttons.
    CmdOpen = addButton(body, QStringLiteral("CmdOpen"), QStringLiteral("&Ok"), QRect(236, 290, 89, 25));
    CmdSave = addButton(body, QStringLiteral("CmdSave"), QStringLiteral("&Cancel"), QRect(344, 290, 89, 25));
    CmdOpen->hide();
    CmdSave->hide();
    onClick(CmdOpen, [this] { CmdOpen_Click(); });
    // This Cancel closes the panel without saving and leaves the pane alone.
    onClick(CmdSave, [this] { Unload(); });
    setDefaultButtons({CmdOpen, Buttonsp[1]});
}

void frmEffect::Form_Load()
{
    if (DialogHost *host = dialogHost())
        host->StopSlideAll();
    // The dialog's own copy of the shown picture.
    qrxPicViewer *pane = dialogHost() ? dialogHost()->mainPane() : nullptr;
    // With no host, no pane or no picture, original_ is a null image, so showOriginal later leaves
    // the pane as it is.
    original_ = pane && pane->Picture() ? pane->Picture()->toImage() : QImage();
    // control_ is created once and reused; each load puts the current picture back into it, so
    // effects never build on an earlier session.
    if (!control_)
        control_ = std::make_unique<ImageControl>();
    control_->setImage(original_);
}

const QImage &frmEffect::picture() const
{
    // Before the first Form_Load there is no control, so a static empty image is returned instead.
    static const QImage none;
    return control_ ? control_->image() : none;
}

void frmEffect::Filter_no(int16_t Index)
{
    // Indexes 4 and 10 skip the layout and the modal. 4 reruns the effect last laid out (effect_),
    // and 10 reaches Filter_Apply's default case, which only copies the control's picture into the
    // pane.
    if (Index == 4 || Index == 10) {
        Load();
        Filter_Apply(Index == 4 ? effect_ : int16_t(10));
        return;
    }
    Load();
    // Shows or hides each row's caption, slider and value label together.
    auto rows = [this](bool r0, bool r1, bool r2) {
        const bool on[3] = {r0, r1, r2};
        qrxSlider *s[3] = {v1, V2, V3};
        for (int i = 0; i < 3; ++i) {
            Label1[i]->setVisible(on[i]);
            s[i]->setVisible(on[i]);
            ChangeValue[i]->setVisible(on[i]);
        }
    };
    // A negative min leaves the minimum as it was, and each bound goes through trySet, so a
    // refused bound is dropped. For example, range(V2, 20, 1) gives Pixel Explosion a range of 1
    // to 20.
    auto range = [](qrxSlider *s, int max, int min) {
        trySet([&] { s->setMax(max); });
        if (min >= 0)
            trySet([&] { s->setMin(min); });
    };
    switch (Index) {
    // Case 0 sets no captions, so its rows keep the texts they last had.
    case 0:
        range(v1, 100, -1);
        range(V2, 100, -1);
        range(V3, 100, -1);
        rows(true, true, true);
        Title->setText(QStringLiteral("3D Button Filter"));
        break;
    case 1:
    case 2:
        Label1[1]->setText(QStringLiteral("Amount"));
        range(V2, 50, -1);
        rows(false, true, false);
        Title->setText(Index == 1 ? QStringLiteral("Wind Filter") : QStringLiteral("Topographic Map Filter"));
        break;
    case 3:
        Label1[1]->setText(QStringLiteral("Amount"));
        range(V2, 300, -1);
        rows(false, true, false);
        Title->setText(QStringLiteral("Swil Filter"));
        break;
    case 5:
        Label1[1]->setText(QStringLiteral("Bits Per Channel"));
        range(V2, 4, -1);
        rows(false, true, false);
        Title->setText(QStringLiteral("Solarize Filter"));
        break;
    case 6:
        Label1[0]->setText(QStringLiteral("Triangle Amount"));
        Label1[1]->setText(QStringLiteral("Sine Amount"));
        Label1[2]->setText(QStringLiteral("Tooth Amount"));
        range(v1, 10, 0);
        range(V2, 10, 0);
        range(V3, 10, 0);
        rows(true, true, true);
        Title->setText(QStringLiteral("Ripple Filter"));
        break;
    case 7:
        Label1[1]->setText(QStringLiteral("Amount"));
        range(V2, 20, 1);
        rows(false, true, false);
        Title->setText(QStringLiteral("Pixel Explosion Filter"));
        break;
    case 8:
        Label1[0]->setText(QStringLiteral("Amount"));
        Label1[1]->setText(QStringLiteral("Amount"));
        range(V2, 20, 0);
        range(v1, 20, 0);
        rows(true, true, false);
        Title->setText(QStringLiteral("Shake Filter"));
        break;
    case 9:
        // Only the panel and the buttons change here: the effect buttons give way to Ok and
        // Cancel, and the rows are left as they were.
        Title->setText(QStringLiteral("JPEG Options"));
        SaveJPEG->show();
        range(V4, 100, -1);
        for (chameleonButton *b : Buttonsp)
            b->hide();
        CmdOpen->show();
        CmdSave->show();
        break;
    // An unknown index closes the dialog without showing it and leaves effect_ unchanged.
    default:
        Unload();
        return;
    }
    // The value labels follow the minimums just set.
    ChangeValue[0]->setText(QString::number(v1->Value()));
    ChangeValue[1]->setText(QString::number(V2->Value()));
    ChangeValue[2]->setText(QString::number(V3->Value()));
    // Preview reads effect_ to know which effect to run.
    effect_ = Index;
    ShowModal();
}

bool frmEffect::Filter_Apply(int16_t Index)
{
    // Without control_ nothing runs and false is returned, the same as a failed save.
    if (!control_)
        return false;
    ImageControl &c = *control_;
    // A missing slider counts as amount 0.
    const int a0 = v1 ? v1->Value() : 0, a1 = V2 ? V2->Value() : 0, a2 = V3 ? V3->Value() : 0;
    bool saved = true;
    // Each effect runs through step, which skips it on forms::Error or std::bad_alloc, so a
    // failing effect leaves the picture as the earlier steps left it and saved stays true.
    switch (Index) {
    case 0:
        if (a0 != 0 || a1 != 0)
            step([&] { c.ButtonEdge(a0, a1); });
        if (a2 != 0)
            step([&] { c.Smooth(a2); });
        break;
    case 1: step([&] { c.Wind(a1); }); break;
    case 2:
        // Amount 0 divides by zero: the effect is skipped.
        if (a1 != 0)
            step([&] { c.TopographicMap(static_cast<float>(forms::single(50.0 / a1))); });
        break;
    case 3: step([&] { c.Swirl(a1); }); break;
    case 4: step([&] { c.ApplySpray(); }); break;
    case 5: step([&] { c.Solarize(a1); }); break;
    // Each amount below 2 adds a row ripple and a column ripple driven by the other two amounts.
    // For example, a0 = 0, a1 = 5, a2 = 7 gives only RippleRows(5) and RippleColumns(7); with all
    // three below 2, all six calls run.
    case 6:
        if (a0 < 2) {
            step([&] { c.RippleRows(a1); });
            step([&] { c.RippleColumns(a2); });
        }
        if (a1 < 2) {
            step([&] { c.RippleRows(a0); });
            step([&] { c.RippleColumns(a2); });
        }
        if (a2 < 2) {
            step([&] { c.RippleRows(a1); });
            step([&] { c.RippleColumns(a0); });
        }
        break;
    case 7: step([&] { c.PixelExplosion(a1); }); break;
    // The strength is 0.005 per step, so amount 20 gives 0.1; a zero amount skips that direction.
    case 8:
        if (a0 != 0)
            step([&] { c.ShakeHorizontal(static_cast<float>(forms::single(0.005 * a0))); });
        if (a1 != 0)
            step([&] { c.ShakeVertical(static_cast<float>(forms::single(0.005 * a1))); });
        break;
    case 9:
        // Only a forms::Error from the save is caught. Its text goes into saveError_ for
        // CmdOpen_Click to report, and the earlier clear keeps a stale reason from being reported.
        saveError_.clear();
        try {
            c.SaveAsJpeg(fileName_, V4 ? V4->Value() : 90);
        } catch (const forms::Error &e) {
            saveError_ = e.description();
            saved = false;
        }
        break;
    default: break;
    }
    // After every index, the save included, the pane gets a fresh picture made from the control's
    // image, unless that image is null.
    if (qrxPicViewer *pane = dialogHost() ? dialogHost()->mainPane() : nullptr)
        if (!c.image().isNull())
            pane->setPicture(std::make_shared<gdi::StdPicture>(gdi::StdPicture::fromImage(c.image())));
    return saved;
}

void frmEffect::showOriginal()
{
    if (qrxPicViewer *pane = dialogHost() ? dialogHost()->mainPane() : nullptr)
        if (!original_.isNull())
            pane->setPicture(std::make_shared<gdi::StdPicture>(gdi::StdPicture::fromImage(original_)));
}

void frmEffect::Buttonsp_Click(int Index)
{
    switch (Index) {
    // Preview runs the effect laid out by Filter_no, with the hourglass shown while it works.
    case 2: {
        forms::Hourglass busy;
        Filter_Apply(effect_);
        break;
    }
    // Apply only closes the dialog, because the pane already holds the last preview.
    case 1:
        Unload();
        break;
    case 3: {
        forms::Hourglass busy;
        // A slider whose minimum is above 0 goes to its minimum.
        for (qrxSlider *s : {v1, V2, V3})
            trySet([&] { s->setValue(std::max(0, s->Min())); });
        // Both the pane and the control go back to original_, so the next Preview starts from the
        // picture as it was loaded.
        showOriginal();
        if (control_)
            control_->setImage(original_);
        break;
    }
    case 0:
        // Cancel puts the loaded picture back in the pane before closing, which undoes any
        // preview.
        showOriginal();
        Unload();
        break;
    default:
        break;
    }
}

void frmEffect::CmdOpen_Click()
{
    // A failed save leaves the panel up: the quality can be changed, the
    // save tried again or the panel cancelled.
    if (!Filter_Apply(9)) {
        // The file name comes from SaveAsFilename and the reason from the failed Filter_Apply(9);
        // the quality is V4's value.
        savefailure::report(fileName_, saveError_);
        return;
    }
    Unload();
}

// Cancel here means Buttonsp_Click(0), which puts original_ back in the pane before closing,
// whereas closing the JPEG panel leaves the pane as it is.
void frmEffect::EscapeKey()
{
    // In the JPEG panel Esc only closes it; elsewhere it is Cancel.
    if (SaveJPEG && !SaveJPEG->isHidden())
        Unload();
    else
        Buttonsp_Click(0);
}
