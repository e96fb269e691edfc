/*
 * Runs a texture dialog: the user picks a .bmp or .dib file from a folder, previews it embossed or
 * engraved onto the editor's picture, then applies or cancels. Activate copies the main picture
 * into m_DIBBefore, and each preview first restores that copy and then texturizes the main picture
 * in place, so previews never stack. previewShown_ and the enabled states of Preview and Apply
 * track whether the main picture shows an unapplied preview. When the dialog closes, done restores
 * any such preview and saves the position, options, folder and file index, running only once
 * through unloaded_.
 */
#include "filters/editor/fTexturize.h"

#include "engine/cDIBDither.h"
#include "engine/cDIBFilter.h"
#include "engine/cDIBPal.h"
#include "platform/codecs/PictureLoader.h"
#include "filters/editor/EditorHost.h"
#include "platform/forms/Events.h"
#include "platform/forms/Responder.h"
#include "platform/forms/SystemColors.h"
#include "platform/forms/Twips.h"
#include "filters/editor/mBrowseFolder.h"
#include "filters/editor/mINI.h"
#include "filters/editor/mMisc.h"
#include "filters/editor/mSettings.h"
#include "filters/controls/ucCanvas.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const char *const kTag = "Tag";
const QString kPreserve = QStringLiteral("Preserve");

} // namespace

fTexturize::fTexturize(EditorHost &main, QWidget *parent) : QDialog(parent), main_(main)
{
    setObjectName(QStringLiteral("fTexturize"));
    setWindowTitle(QStringLiteral("Texturize"));
    auto *column = new QVBoxLayout(this);
    Command = new QToolBar(this);
    Command->setObjectName(QStringLiteral("Command"));
    Command->setProperty(kTag, kPreserve);
    for (const char *key : {"Undo", "Redo"}) {
        QAction *a = Command->addAction(QLatin1String(key));
        a->setObjectName(QLatin1String(key));
        // key points into a string literal, so the pointer captured by the lambda stays valid;
        // both actions go through Command_ButtonClick.
        connect(a, &QAction::triggered, this, [this, key] { Command_ButtonClick(QLatin1String(key)); });
    }
    column->addWidget(Command);

    auto *row = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Current folder"), this));
    auto *folderRow = new QHBoxLayout;
    txtFolder = new QLineEdit(this);
    txtFolder->setObjectName(QStringLiteral("txtFolder"));
    txtFolder->setReadOnly(true);
    cmdBrowse = new QPushButton(QStringLiteral("..."), this);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    cmdBrowse->setToolTip(QStringLiteral("Browse..."));
    folderRow->addWidget(txtFolder, 1);
    folderRow->addWidget(cmdBrowse);
    left->addLayout(folderRow);
    flTextures = new QListWidget(this);
    flTextures->setObjectName(QStringLiteral("flTextures"));
    left->addWidget(flTextures, 1);
    row->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    Preview = new ucCanvas(this);
    Preview->setObjectName(QStringLiteral("Preview"));
    Preview->setFixedSize(160, 160);
    right->addWidget(Preview);
    auto *previewRow = new QHBoxLayout;
    chkFitMode = new QCheckBox(QStringLiteral("&Fit "), this);
    chkFitMode->setObjectName(QStringLiteral("chkFitMode"));
    chkFitMode->setProperty(kTag, kPreserve);
    cmdRotate90 = new QPushButton(QStringLiteral("+90"), this);
    cmdRotate90->setObjectName(QStringLiteral("cmdRotate90"));
    cmdRotate90->setToolTip(QStringLiteral("Rotate texture 90"));
    previewRow->addWidget(chkFitMode);
    previewRow->addWidget(cmdRotate90);
    right->addLayout(previewRow);
    auto *fraOptions = new QGroupBox(QStringLiteral("Options"), this);
    fraOptions->setObjectName(QStringLiteral("fraOptions"));
    auto *opts = new QGridLayout(fraOptions);
    opts->addWidget(new QLabel(QStringLiteral("Weight"), fraOptions), 0, 0);
    sbWeight = new QScrollBar(Qt::Horizontal, fraOptions);
    sbWeight->setObjectName(QStringLiteral("sbWeight"));
    sbWeight->setRange(0, 100);
    sbWeight->setSingleStep(1);
    sbWeight->setPageStep(5);
    sbWeight->setValue(25);
    lblWeightV = new QLabel(QStringLiteral("25%"), fraOptions);
    lblWeightV->setObjectName(QStringLiteral("lblWeightV"));
    lblWeightV->setToolTip(QStringLiteral("Texture weight (pressure)"));
    opts->addWidget(sbWeight, 0, 1);
    opts->addWidget(lblWeightV, 0, 2);
    chkInvertTexture = new QCheckBox(QStringLiteral("&Invert texture"), fraOptions);
    chkInvertTexture->setObjectName(QStringLiteral("chkInvertTexture"));
    opts->addWidget(chkInvertTexture, 1, 0, 1, 3);
    right->addWidget(fraOptions);
    row->addLayout(right);
    column->addLayout(row);

    auto *buttons = new QHBoxLayout;
    chkNoClose = new QCheckBox(QStringLiteral("&Don't close dialog after apply"), this);
    chkNoClose->setObjectName(QStringLiteral("chkNoClose"));
    buttons->addWidget(chkNoClose);
    buttons->addStretch(1);
    cmdPreview = new QPushButton(QStringLiteral("Preview"), this);
    cmdPreview->setObjectName(QStringLiteral("cmdPreview"));
    cmdPreview->setToolTip(QStringLiteral("Preview on main"));
    cmdPreview->setDefault(true);
    // Preview stays off until a texture is chosen, and Apply stays off until a preview is on the
    // main picture.
    cmdPreview->setEnabled(false);
    cmdApply = new QPushButton(QStringLiteral("Apply"), this);
    cmdApply->setObjectName(QStringLiteral("cmdApply"));
    cmdApply->setToolTip(QStringLiteral("Apply last preview [and Close dialog]"));
    cmdApply->setEnabled(false);
    cmdClose = new QPushButton(QStringLiteral("Cancel"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setToolTip(QStringLiteral("Cancel last apply and Close dialog"));
    cmdClose->setProperty(kTag, kPreserve);
    buttons->addWidget(cmdPreview);
    buttons->addWidget(cmdApply);
    buttons->addWidget(cmdClose);
    column->addLayout(buttons);

    connect(cmdBrowse, &QPushButton::clicked, this, [this] { cmdBrowse_Click(); });
    connect(flTextures, &QListWidget::currentRowChanged, this, [this](int r) { flTextures_Click(r); });
    // Only the preview canvas is touched here; Preview and Apply keep their state.
    connect(chkFitMode, &QCheckBox::clicked, this, [this] {
        Preview->setFitMode(chkFitMode->isChecked());
        Preview->Resize();
    });
    connect(cmdRotate90, &QPushButton::clicked, this, [this] { cmdRotate90_Click(); });
    connect(sbWeight, &QScrollBar::valueChanged, this, [this] { weightChanged(); });
    connect(chkInvertTexture, &QCheckBox::clicked, this, [this] { invertClicked(); });
    connect(cmdPreview, &QPushButton::clicked, this, [this] { cmdPreview_Click(); });
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    mMisc::SetPushButtonStyle(cmdBrowse);
    mMisc::SetPushButtonStyle(cmdRotate90);
    // Registers with the host; the destructor undoes this only if the host still points at this
    // dialog.
    main_.setTexturize(this);
    // Runs after every control exists, since Load sets them and reads them back.
    Load();
}

fTexturize::~fTexturize()
{
    // A dialog destroyed without being closed still restores an unapplied preview and saves its
    // settings through done.
    if (!unloaded_)
        done(QDialog::Rejected);
    if (main_.texturize() == this)
        main_.setTexturize(nullptr);
}

void fTexturize::Load()
{
    // The dialog's present position, in twips, is passed to the loader; a stored 0, 0 position
    // leaves the window where it is.
    const mSettings::TexturizeSettings s = mSettings::LoadTexturizeSettings(
        float(forms::pixelsToTwipsY(y())), float(forms::pixelsToTwipsX(x())));
    if (s.top != 0 || s.left != 0)
        move(forms::twipsToPixelsX(s.left), forms::twipsToPixelsY(s.top));
    sbWeight->setValue(s.weight);
    // Called directly because setValue emits nothing when the stored weight equals the present
    // value, such as the default 25, and the label must still match.
    weightChanged();
    chkInvertTexture->setChecked(s.invert != 0);
    // setChecked does not emit clicked, so this call brings lastInvert_ in line with the loaded
    // state.
    invertClicked();
    chkFitMode->setChecked(s.fitMode != 0);
    Preview->setFitMode(chkFitMode->isChecked());
    chkNoClose->setChecked(s.noClose != 0);
    setFolder(s.folder);
    // A stored -1 means no file was selected. Selecting a valid row emits currentRowChanged, which
    // runs flTextures_Click and loads that texture.
    if (s.fileIndex >= 0 && s.fileIndex < flTextures->count())
        flTextures->setCurrentRow(s.fileIndex);
    main_.CheckUndoRedoState();
    // Loading leaves no preview on the main picture, so there is nothing to apply.
    cmdApply->setEnabled(false);
}

void fTexturize::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Activation is the show; a message box's return does not reset anything.
    if (!event->spontaneous())
        Activate();
}

void fTexturize::Activate()
{
    cDIB &pic = main_.canvas().DIB;
    // Without a main bitmap, the previous snapshot stays as it was.
    if (!pic.hDIB())
        return;
    // The snapshot takes the main picture's size and a copy of its pixels, which restoreBefore
    // later copies back.
    m_DIBBefore.Create(pic.Width(), pic.Height(), 0);
    m_DIBBefore.LoadBlt(pic.hDIBDC(), 0, 0);
}

void fTexturize::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter p(this);
    // Draws an etched separator 8 pixels above the button row: a shadow line with a highlight line
    // just under it, inset 8 pixels from each side.
    const int y = cmdPreview->geometry().top() - 8;
    p.setPen(forms::toQColor(forms::vbButtonShadow));
    p.drawLine(8, y, width() - 9, y);
    p.setPen(forms::toQColor(forms::vb3DHighlight));
    p.drawLine(8, y + 1, width() - 9, y + 1);
}

void fTexturize::clearTexture()
{
    Preview->DIB.Destroy();
    Preview->Resize();
}

void fTexturize::setFolder(const QString &folderIn)
{
    QString folder = folderIn;
    clearTexture();
    // Only names longer than three characters are checked for existence; an empty or shorter name
    // is listed as given.
    if (folder.size() > 3 && !mMisc::FileExists(folder)) {
        forms::MsgBox(QStringLiteral("Last folder not found. Changing current folder to application folder"),
                      forms::vbExclamation);
        folder = mINI::AppFolder();
    }
    folder_ = folder;
    txtFolder->setText(folder);
    // Lists only files matching .bmp or .dib, sorted by name without regard to case.
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.bmp"), QStringLiteral("*.dib")},
                                                     QDir::Files, QDir::Name | QDir::IgnoreCase);
    // Signals are blocked so that clearing and refilling the list does not reach flTextures_Click;
    // the list comes out with nothing selected.
    const QSignalBlocker block(flTextures);
    flTextures->clear();
    flTextures->addItems(files);
    flTextures->setCurrentRow(-1);
    // When files are present these controls keep their state until a file is clicked, which
    // enables them.
    if (files.isEmpty()) {
        chkFitMode->setEnabled(false);
        cmdRotate90->setEnabled(false);
        cmdPreview->setEnabled(false);
    }
}

void fTexturize::cmdBrowse_Click()
{
    const QString path = mBrowseFolder::BrowseForFolder(this, QStringLiteral("Select source folder"), QString());
    // An empty path means the folder dialog was cancelled.
    if (path.isEmpty())
        return;
    if (!QDir(path).isReadable()) {
        forms::MsgBox(QStringLiteral("Unable to access path:\r\n") + path, forms::vbExclamation);
        return;
    }
    setFolder(path);
}

bool fTexturize::fileSelected() const
{
    return flTextures->currentRow() >= 0;
}

void fTexturize::flTextures_Click(int index)
{
    // The index -1 arrives when the selection is cleared, and there is nothing to load then.
    if (index < 0)
        return;
    chkFitMode->setEnabled(true);
    cmdRotate90->setEnabled(true);
    cmdPreview->setEnabled(true);
    const QString file = QDir(folder_).filePath(flTextures->item(index)->text());
    const gdi::StdPicture pic = codecs::loadPicture(file);
    cDIBPal pal;
    cDIBDither dither;
    // A file that does not load and a failed conversion both clear the preview. rxTexturize then
    // returns early, because the texture has no bitmap.
    if (pic.isNull() || Preview->DIB.CreateFromStdPicture(&pic, pal, dither) == 0) {
        clearTexture();
        return;
    }
    Preview->Resize();
}

void fTexturize::cmdRotate90_Click()
{
    if (!Preview->DIB.hDIB())
        return;
    forms::Hourglass hourglass;
    // Rotates the texture itself, so the next preview uses the turned texture. Any preview already
    // on the main picture is now stale, so Preview comes on and Apply goes off.
    Preview->DIB.Orientation(true, false, false);
    Preview->Resize();
    cmdPreview->setEnabled(true);
    cmdApply->setEnabled(false);
}

void fTexturize::weightChanged()
{
    lblWeightV->setText(QStringLiteral("%1%").arg(sbWeight->value()));
    // Any change makes the shown preview out of date: Preview comes back if a file is selected,
    // and Apply goes off.
    cmdPreview->setEnabled(fileSelected());
    cmdApply->setEnabled(false);
}

void fTexturize::invertClicked()
{
    const bool tick = chkInvertTexture->isChecked();
    // Reacts only when the tick differs from the last state seen.
    if (tick != lastInvert_) {
        cmdPreview->setEnabled(fileSelected());
        cmdApply->setEnabled(false);
    }
    lastInvert_ = tick;
}

void fTexturize::rxTexturize()
{
    cDIB &tex = Preview->DIB;
    cDIB &pic = main_.canvas().DIB;
    if (!tex.hDIB() || !pic.hDIB() || !main_.filterEngine())
        return;
    // Works on a copy, so embossing or engraving leaves the preview canvas untouched and each
    // preview starts from the loaded texture.
    cDIB texture;
    texture.Create(tex.Width(), tex.Height(), 0);
    texture.LoadBlt(tex.hDIBDC(), 0, 0);
    cDIBFilter relief;
    // The scroll bar's 0 to 100 weight is passed as the strength, and the tick chooses Engrave
    // over Emboss.
    if (chkInvertTexture->isChecked())
        relief.Engrave(texture, sbWeight->value(), true);
    else
        relief.Emboss(texture, sbWeight->value(), true);
    // Changes the main picture in place; cmdPreview_Click restores the snapshot before calling
    // this.
    main_.filterEngine()->Texturize(pic, texture);
    main_.canvas().Repaint();
}

void fTexturize::restoreBefore()
{
    // Does nothing before Activate has taken a snapshot, or when the main picture has no bitmap.
    if (m_DIBBefore.hDIB() && main_.canvas().DIB.hDIB())
        main_.canvas().DIB.LoadBlt(m_DIBBefore.hDIBDC(), 0, 0);
}

void fTexturize::cmdPreview_Click()
{
    m_Previewing = true;
    // Restoring first makes each preview start from the snapshot, so repeated previews with other
    // settings do not pile up.
    restoreBefore();
    rxTexturize();
    m_Previewing = false;
    previewShown_ = true;
    // Preview stays off until a setting, the texture or its rotation changes.
    cmdPreview->setEnabled(false);
    cmdApply->setEnabled(true);
}

void fTexturize::cmdApply_Click()
{
    main_.DIBFilter_ProgressEnd();
    // The previewed picture is kept; clearing the flag stops done from restoring the snapshot.
    previewShown_ = false;
    cmdApply->setEnabled(false);
    if (chkNoClose->isChecked()) {
        // Staying open takes a new snapshot of the applied picture, so the next preview builds on
        // it instead of replacing it.
        Activate();
        cmdPreview->setEnabled(true);
    } else {
        accept();
    }
}

void fTexturize::Command_ButtonClick(const QString &Key)
{
    if (Key == QLatin1String("Undo"))
        main_.Undo();
    else if (Key == QLatin1String("Redo"))
        main_.Redo();
    // The picture now is the one undone to: nothing of a preview is left.
    previewShown_ = false;
    // The snapshot follows the picture just undone or redone to.
    Activate();
    // Depths up to 8 bpp count as paletted.
    const bool paletted = main_.pictureDepth() < 9;
    // The controls without the tag "Preserve" work on true-colour pictures only.
    for (QWidget *w : {static_cast<QWidget *>(flTextures), static_cast<QWidget *>(txtFolder),
                       static_cast<QWidget *>(cmdBrowse), static_cast<QWidget *>(Preview),
                       static_cast<QWidget *>(cmdRotate90), static_cast<QWidget *>(sbWeight),
                       static_cast<QWidget *>(chkInvertTexture), static_cast<QWidget *>(chkNoClose)})
        w->setEnabled(!paletted);
    // Preview needs both a selected file and a true-colour picture.
    cmdPreview->setEnabled(fileSelected() && !paletted);
    cmdApply->setEnabled(false);
}

void fTexturize::done(int result)
{
    if (!unloaded_) {
        // Set first, so the destructor's call or a second close goes straight to QDialog::done.
        unloaded_ = true;
        // A preview that was not applied leaves the main picture, also when a
        // change since has disabled Apply.
        if (previewShown_) {
            restoreBefore();
            main_.canvas().Repaint();
        }
        previewShown_ = false;
        // Both bitmaps are freed on close; Activate builds the snapshot again on the next show.
        m_DIBBefore.Destroy();
        Preview->DIB.Destroy();
        mSettings::TexturizeSettings s;
        // The position is stored in twips, the unit that Load converts back from.
        s.top = float(forms::pixelsToTwipsY(y()));
        s.left = float(forms::pixelsToTwipsX(x()));
        s.weight = int16_t(sbWeight->value());
        s.invert = chkInvertTexture->isChecked() ? 1 : 0;
        s.fitMode = chkFitMode->isChecked() ? 1 : 0;
        s.noClose = chkNoClose->isChecked() ? 1 : 0;
        s.folder = folder_;
        // This is -1 when nothing is selected, and Load skips it then.
        s.fileIndex = int16_t(flTextures->currentRow());
        mSettings::SaveTexturizeSettings(s);
    }
    QDialog::done(result);
}
