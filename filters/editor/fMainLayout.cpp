// The main window's view: the menu strip with its titles and image buttons,
// the quick list, the brush panel, the canvas and the strip of the progress
// bar and the picture labels.
#include "filters/editor/fMain.h"

#include "controls/qrxSlider.h"
#include "filters/controls/ImageList.h"
#include "filters/controls/ucCoolList.h"
#include "filters/controls/ucProgress.h"
#include "filters/editor/Cmd_Menu.h"
#include "filters/editor/MenuTable.h"
#include "filters/editor/QuickFilters.h"
#include "filters/editor/QuickToolbar.h"
#include "filters/editor/fPanView.h"
#include "filters/editor/mMisc.h"
#include "platform/paths/ProgramFolder.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// The return button: an image that hands the picture back on mouse-down.
class ReturnButton : public QLabel {
public:
    ReturnButton(const QString &text, QWidget *parent, std::function<void()> onPress)
        : QLabel(text, parent), onPress_(std::move(onPress))
    {
        setFrameShape(QFrame::Panel);
        setFrameShadow(QFrame::Raised);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        setFrameShadow(QFrame::Sunken); // pressed look, one unit down
        move(x(), y() + 1);
        onPress_();
    }
    void mouseReleaseEvent(QMouseEvent *) override
    {
        // Puts back the raised frame and moves the label up the one pixel the press moved it down.
        setFrameShadow(QFrame::Raised);
        move(x(), y() - 1);
    }

private:
    std::function<void()> onPress_;
};

// An image button that reports clicks.
class ImageButton : public QLabel {
public:
    // Unlike ReturnButton, this gives no pressed look and ignores the release; onClick_ runs on
    // the left press itself.
    ImageButton(QWidget *parent, std::function<void()> onClick) : QLabel(parent), onClick_(std::move(onClick))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton)
            onClick_();
    }

private:
    std::function<void()> onClick_;
};

// Looks up a PNG under Images/Editor through paths::assetPath, so "Undo" loads
// Images/Editor/Undo.png; a file that cannot be read gives a null QPixmap, and the button shows
// nothing.
QPixmap editorImage(const QString &name)
{
    return QPixmap(paths::assetPath(QStringLiteral("Images/Editor/%1.png").arg(name)));
}

} // namespace

// Builds the toolbar, then the central widget's parts in order: the menu strip Picture1, the quick
// list Right_Filter, the brush panel Tool, the canvas and the bottom strip Picture3. set_Sv must
// run before setMinimumView, because the minimum width asks the quick list how wide its items are.
void fMain::buildView()
{
    Quick = new QuickToolbar(this);
    addToolBar(Quick);
    // The toolbar's Undo and Redo buttons are looked up by key so fMain can enable or disable them
    // later.
    QuickUndo = Quick->button(QStringLiteral("Undo"));
    QuickRedo = Quick->button(QStringLiteral("Redo"));
    connect(Quick, &QuickToolbar::ButtonClick, this, [this](const QString &key) { Quick_ButtonClick(key); });
    QAction *pan = Quick->addAction(QIcon(editorImage(QStringLiteral("PanView"))), QStringLiteral("Pan view"));
    pan->setObjectName(QStringLiteral("PanView"));
    // Shows and raises the pan view, then repaints it so the thumbnail and outline match the
    // canvas as it is now.
    connect(pan, &QAction::triggered, this, [this] {
        PanView().show();
        PanView().raise();
        PanViewRepaint();
    });

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    // fMain's eventFilter receives the central widget's events.
    central->installEventFilter(this);
    setCentralWidget(central);

    Picture1 = new QWidget(central);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    // This fixed height and Picture3's are added together in setMinimumView.
    Picture1->setFixedHeight(28);
    buildMenus(Picture1);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // A window-wide Escape minimises the main window instead of closing it.
    connect(escape, &QShortcut::activated, this, [this] { setWindowState(windowState() | Qt::WindowMinimized); });

    Right_Filter = new ucCoolList(central);
    Right_Filter->setObjectName(QStringLiteral("Right_Filter"));
    connect(Right_Filter, &ucCoolList::Click, this, [this] { Right_Filter_Click(); });

    Tool = new QFrame(central);
    Tool->setObjectName(QStringLiteral("Tool"));
    // Tool was created as a QFrame just above, so the cast to reach setFrameShape holds.
    static_cast<QFrame *>(Tool)->setFrameShape(QFrame::StyledPanel);
    auto *tool = new QGridLayout(Tool);
    tool->setContentsMargins(6, 4, 6, 4);
    tool->setVerticalSpacing(2);
    tool->addWidget(new QLabel(QStringLiteral("Color:"), Tool), 0, 0);
    lblColorV = new ImageButton(Tool, [this] { lblColorV_Click(); });
    lblColorV->setObjectName(QStringLiteral("lblColorV"));
    lblColorV->setFixedSize(36, 16);
    lblColorV->setFrameShape(QFrame::Box);
    // Background filling is turned on before showBrushColor runs, so the colour it puts in the
    // palette actually shows in the 36×16 box.
    lblColorV->setAutoFillBackground(true);
    showBrushColor();
    tool->addWidget(lblColorV, 0, 1);
    sbSize = new qrxSlider(Tool);
    sbSize->setObjectName(QStringLiteral("sbSize"));
    sbPressure = new qrxSlider(Tool);
    sbPressure->setObjectName(QStringLiteral("sbPressure"));
    lblSizeV = new QLabel(QStringLiteral("0"), Tool);
    lblSizeV->setObjectName(QStringLiteral("lblSizeV"));
    lblPressureV = new QLabel(QStringLiteral("0"), Tool);
    lblPressureV->setObjectName(QStringLiteral("lblPressureV"));
    // Grid row 0 holds the colour; the two sliders take rows 1 and 2, each with its caption in
    // column 0, the slider in column 1 and its value label in column 2.
    int row = 1;
    for (auto [slider, value, caption] : {std::tuple{sbSize, lblSizeV, "Size:"},
                                          std::tuple{sbPressure, lblPressureV, "Pressure:"}}) {
        mMisc::SetEditorSlider(slider);
        slider->setMinimumWidth(90);
        // Both sliders run from 1 to 100, while their value labels read "0" until the first
        // ValueChanged arrives.
        slider->setMax(100);
        slider->setMin(1);
        tool->addWidget(new QLabel(QString::fromLatin1(caption), Tool), row, 0);
        tool->addWidget(slider, row, 1);
        tool->addWidget(value, row, 2);
        // The lambda captures copies of the two pointers, so it does not depend on the loop's
        // bindings. The label is the context object, so the connection goes away when the label is
        // deleted.
        connect(slider, &qrxSlider::ValueChanged, value,
                [label = value, s = slider] { label->setText(QString::number(s->Value())); });
        ++row;
    }
    // The panel starts hidden, but setMinimumView still counts its size hint so that showing it
    // later fits in the minimum view.
    Tool->hide();

    Canvas = new ucCanvas(central);
    Canvas->setObjectName(QStringLiteral("Canvas"));
    Canvas->setServesBrush(true);
    // Key and shift arrive as references and are forwarded unchanged to Canvas_KeyDown.
    connect(Canvas, &ucCanvas::KeyDown, this, [this](int &k, int &sh) { Canvas_KeyDown(k, sh); });
    // A change of view and a scroll both repaint the pan view, so its outline follows the canvas.
    connect(Canvas, &ucCanvas::ViewChanged, this, [this] { PanViewRepaint(); });
    connect(Canvas, &ucCanvas::Scroll, this, [this] { PanViewRepaint(); });

    Picture3 = new QWidget(central);
    Picture3->setObjectName(QStringLiteral("Picture3"));
    Picture3->setFixedHeight(46);
    auto *bottom = new QHBoxLayout(Picture3);
    bottom->setContentsMargins(4, 2, 4, 2);
    // The return button calls ReturnToViewer(true) on mouse-down.
    trun_Main = new ReturnButton(QStringLiteral("Return"), Picture3, [this] { ReturnToViewer(true); });
    trun_Main->setObjectName(QStringLiteral("trun_Main"));
    bottom->addWidget(trun_Main);
    auto *progressColumn = new QVBoxLayout;
    Progress = new ucProgress(Picture3);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setMinimumWidth(120);
    progressColumn->addWidget(Progress);
    auto *brushes = new QHBoxLayout;
    // Brush buttons are numbered 1 to 4 and stored at optBrush[1] to optBrush[4]; slot 0 is left
    // alone here. Each tooltip is taken at i − 1, so i = 2 gets "Spray".
    for (int i = 1; i <= 4; ++i) {
        auto *b = new ImageButton(Picture3, [this, i] { optBrush_Click(i); });
        b->setObjectName(QStringLiteral("optBrush%1").arg(i));
        b->setPixmap(editorImage(QStringLiteral("Brush%1").arg(i)));
        b->setToolTip(QStringList{"Paint", "Spray", "Blur", "Sharpen"}[i - 1]);
        optBrush[size_t(i)] = b;
        brushes->addWidget(b);
    }
    brushes->addStretch(1);
    progressColumn->addLayout(brushes);
    bottom->addLayout(progressColumn, 1);
    auto *labels = new QGridLayout;
    labels->setHorizontalSpacing(6);
    labels->setVerticalSpacing(0);
    // captions, names and values are parallel arrays walked by the same index.
    const char *captions[6] = {"Width:", "Height:", "Color depth:", "Palette:", "Bitmap size:", "Colors used:"};
    const char *names[6] = {"lblWidthV", "lblHeightV", "lblColorDepthV", "lblPaletteV", "lblBitmapSizeV",
                            "lblColorsUsedV"};
    // values holds the addresses of the member pointers, so the loop fills the members themselves.
    QLabel **values[6] = {&lblWidthV, &lblHeightV, &lblColorDepthV, &lblPaletteV, &lblBitmapSizeV, &lblColorsUsedV};
    for (int i = 0; i < 6; ++i) {
        *values[i] = new QLabel(Picture3);
        (*values[i])->setObjectName(QString::fromLatin1(names[i]));
        (*values[i])->setMinimumWidth(90);
        // Pairs fill two rows, column by column: i = 0 (Width) goes to row 0, columns 0 and 1; i =
        // 1 (Height) to row 1, columns 0 and 1; i = 2 (Color depth) to row 0, columns 2 and 3; and
        // so on, giving three caption-and-value pairs across.
        labels->addWidget(new QLabel(QString::fromLatin1(captions[i]), Picture3), i % 2, (i / 2) * 2);
        labels->addWidget(*values[i], i % 2, (i / 2) * 2 + 1);
    }
    bottom->addLayout(labels);

    // The image list holds the one item picture, which set_Sv hands to the quick list.
    ImageList1 = std::make_unique<ImageList>();
    ImageList1->Add(editorImage(QStringLiteral("ListItem")));
    set_Sv();
    setMinimumView();
}

int fMain::quickListWidth() const
{
    // The quick list is at least 190 pixels wide and grows when its items need more.
    return std::max(190, Right_Filter->widthForItems());
}

// The smallest view in which the strips keep every title, label and box
// whole, the list shows a few rows above the brush panel and the canvas
// keeps some room.
void fMain::setMinimumView()
{
    // The canvas keeps at least 160 pixels of width, and the list shows at least three rows.
    constexpr int kCanvasWidth = 160, kListRows = 3;
    // Polishing first makes the hidden panel's size hint reflect the style it will be shown with.
    Tool->ensurePolished();
    // The width is the largest of the two strips' minimum layout widths and list + 6 + 160. With a
    // 190-pixel list that is 356, unless a strip needs more.
    const int width = std::max({Picture1->layout()->minimumSize().width(), Picture3->layout()->minimumSize().width(),
                                quickListWidth() + 6 + kCanvasWidth});
    // With 22-pixel rows the middle is 66 + 4 + the panel's height. The whole minimum height then
    // adds 28 + 46 + 4 for the two strips.
    const int middle = kListRows * Right_Filter->rowHeight() + 2 + 2 + Tool->sizeHint().height();
    centralWidget()->setMinimumSize(width, Picture1->height() + Picture3->height() + 4 + middle);
}

namespace {

// An image button that moves down while pressed and reports its click; some
// also report the release.
class PressButton : public QLabel {
public:
    // drop is how many pixels the button sinks while held. onClick_ runs only when the release
    // lands inside the button; onRelease_, if set, runs after it either way.
    PressButton(QWidget *parent, int drop, std::function<void()> onClick, std::function<void()> onRelease = {})
        : QLabel(parent), drop_(drop), onClick_(std::move(onClick)), onRelease_(std::move(onRelease))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // A left press only sinks the button and marks it down; nothing is reported yet.
    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        move(x(), y() + drop_);
        down_ = true;
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // A release with no tracked press, for example after a right press, is ignored.
        if (!down_)
            return;
        down_ = false;
        move(x(), y() - drop_);
        // The button is moved back before either callback, and the click runs before the release.
        if (rect().contains(e->position().toPoint()) && onClick_)
            onClick_();
        if (onRelease_)
            onRelease_();
    }

private:
    int drop_;
    bool down_ = false;
    std::function<void()> onClick_, onRelease_;
};

} // namespace

// Lays the strip out in one row: a title per MenuTable entry, a 12-pixel gap, undo and redo
// (dropping 1 pixel), an 8-pixel gap, the tool buttons (dropping 2 pixels) and a stretch at the
// end.
void fMain::buildMenus(QWidget *strip)
{
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(0);
    for (int i = 0; i < MenuTable::kTitles; ++i) {
        // Title i calls Menu_top_Click(i) and is stored at Menu_top[i].
        auto *title = new ImageButton(strip, [this, i] { Menu_top_Click(i); });
        title->setText(MenuTable::title(i));
        title->setObjectName(QStringLiteral("Menu_top%1").arg(i));
        title->setMinimumWidth(52);
        Menu_top[size_t(i)] = title;
        row->addWidget(title);
    }
    row->addSpacing(12);
    // edit turns an edit command into a click handler that runs MenuTable's command for it through
    // runCommand.
    auto edit = [this](MenuTable::EditCommand c) { return [this, c] { runCommand(MenuTable::command(c)); }; };
    Cmd_undo = new PressButton(strip, 1, edit(MenuTable::EditCommand::Undo));
    Cmd_undo->setObjectName(QStringLiteral("Cmd_undo"));
    Cmd_undo->setPixmap(editorImage(QStringLiteral("Undo")));
    Cmd_undo->setToolTip(QStringLiteral("Undo"));
    row->addWidget(Cmd_undo);
    Cmd_redo = new PressButton(strip, 1, edit(MenuTable::EditCommand::Redo));
    Cmd_redo->setObjectName(QStringLiteral("Cmd_redo"));
    Cmd_redo->setPixmap(editorImage(QStringLiteral("Redo")));
    Cmd_redo->setToolTip(QStringLiteral("Redo"));
    row->addWidget(Cmd_redo);
    row->addSpacing(8);
    struct Button {
        int index;
        const char *image;
        const char *label; // shown beside it
    };
    // index is both the button's slot in Cmd_copyPaste and the number passed to
    // Cmd_copyPaste_Click. No entry uses 9, so this loop never fills Cmd_copyPaste[9].
    static const Button buttons[] = {{0, "Copy", nullptr},     {1, "Paste", nullptr},    {2, "Scroll", nullptr},
                                     {3, "Saturation", "Colors"}, {4, "Orientation", "Rotation"},
                                     {5, "Crop", nullptr},     {6, "ZoomIn", nullptr},   {7, "ZoomOut", nullptr},
                                     {8, "Contrast", "Contrast"}, {10, "PanView", "Pan"}};
    for (const Button &b : buttons) {
        std::function<void()> release;
        // Buttons 3 and 10 also open the right-hand menu on release, filled with the rows of title
        // 3 or title 2. Because the click runs first, Cmd_copyPaste_Click has already run when the
        // menu is built.
        if (b.index == 3 || b.index == 10) {
            const int title = b.index == 3 ? 3 : 2; // the Colors or Zoom rows
            release = [this, title] {
                CmdMenu().ShowMenu_Right();
                for (QString caption : MenuTable::rows(title))
                    CmdMenu().CreateMenuButton(caption);
            };
        }
        auto *w = new PressButton(strip, 2, [this, i = b.index] { Cmd_copyPaste_Click(i); }, release);
        w->setObjectName(QStringLiteral("Cmd_copyPaste%1").arg(b.index));
        w->setPixmap(editorImage(QString::fromLatin1(b.image)));
        w->setContentsMargins(3, 0, 3, 0);
        Cmd_copyPaste[size_t(b.index)] = w;
        row->addWidget(w);
        // The label, when there is one, sits right after its button and has no object name.
        if (b.label)
            row->addWidget(new QLabel(QString::fromLatin1(b.label), strip));
    }
    row->addStretch(1);
}

void fMain::set_Sv()
{
    // Sets up the quick list's look, then fills it. Clear comes before the adds, so calling this
    // again does not repeat entries.
    Right_Filter->SetImageList(ImageList1.get());
    Right_Filter->setItemTextLeft(25);
    Right_Filter->setBoxRadius(5);
    // Automatic item height is off, so every row is the fixed 22 pixels.
    Right_Filter->setItemHeightAuto(false);
    Right_Filter->setItemHeight(22);
    Right_Filter->setItemOffset(5);
    Right_Filter->setSelectModeStyle(4);
    Right_Filter->setWordWrap(false);
    Right_Filter->Clear();
    // Each QuickFilters entry becomes one item, its text read as Latin-1.
    for (const QuickFilters::Entry &e : QuickFilters::entries())
        Right_Filter->AddItem(QString::fromLatin1(e.text), 1, 1);
}
