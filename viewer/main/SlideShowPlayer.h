#pragma once
#include <QObject>
#include <QSize>
#include <QString>
#include <QVector>
#include <cstdint>

class Form1;
class chameleonButton;
class qrxSlider;

// The main window's two timed shows: the slide show, which steps through the
// hidden file list on each tick of tim_nextpic, and auto-pan, which moves the
// picture in the pane by one step on each tick of Timer1 in one of eighteen
// modes chosen on the panel SlideShowBox (buttons Toolbar_Slide and the speed
// slider SlideShowTimer).
class SlideShowPlayer : public QObject {
    Q_OBJECT
public:
    explicit SlideShowPlayer(Form1 &form);

    // Puts the auto-pan buttons and the speed slider on SlideShowBox.
    void build();

    // ---- Controls ----------------------------------------------------------
    // By mode; 8 and 15 to 17 have no button (null).
    QVector<chameleonButton *> Toolbar_Slide;
    qrxSlider *SlideShowTimer = nullptr;

    // ---- Slide show ---------------------------------------------------------
    // A show runs, however it was started. Tools' first item and the slide
    // menu's say what choosing them does next, and the toolbar's slide
    // button shows it.
    bool SlideShowOn = false;
    // The file list position of the next slide; 0 after every stop.
    int16_t SlideIndex = 0;
    // The next slide, chosen by the step before; empty before the first.
    QString nextSlide() const { return nextSlide_; }

    void Cmdslide_Click(int Index);
    void start_slideshow(bool unused);
    void stop_slideshow();
    void display_pic(bool unused);
    void tim_nextpic_Timer();
    void SlideNext();
    void SlidePrevp();
    // The wrap point from the number of files in Folder; Result is set to 0.
    void Np(const QString &Folder, int16_t &Result);
    // Ends the slide show and auto-pan.
    void StopSlideAll();

    // ---- Auto-pan -------------------------------------------------------------
    // The current mode; 9 when stopped.
    int16_t AutoPanMode = 9;
    void Toolbar_Slide_Click(int Index);
    void SlideShowTimer_Change();
    void Timer1_Timer();
    // One pan step of Mode; at the end of the axis a repeating mode becomes
    // the next one. A mode that is no pan stops auto-pan and becomes 9.
    void SlideShow(int16_t &Mode);
    void StopAutoPan();
    // Pixels per step (the slider's value, also Timer1's interval).
    int16_t panStep() const { return panStep_; }

    // The mode that follows Mode when the pane reaches an edge; Mode itself
    // for modes that stay, -1 for no pan mode.
    static int nextMode(int Mode);

    // Design tooltips of the buttons, by mode (empty: none).
    static QString designToolTip(int Mode);

private:
    // SlideIndex follows the next slide as the folder's files come and go;
    // one that has gone gives its place to the file after it.
    void followList();
    // The next slide: the step of a tick.
    void showNext();
    // SlideShowOn, the items' captions and the slide button's picture from
    // whether the show's timer runs.
    void followShow();
    void setSlideButtonPicture(const QString &file);
    void placePanel();
    bool eventFilter(QObject *watched, QEvent *e) override;

    Form1 &form_;
    QString nextSlide_;
    bool loading_ = false; // a slide of the show loads
    bool namesRunning_ = false; // the items and the slide button name a running show
    int16_t panStep_ = 1;
    QSize panelSize_;
};
