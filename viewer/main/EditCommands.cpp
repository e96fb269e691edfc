/*
 * Runs the picture-editing commands for Form1. Most commands copy PS1's picture through the
 * clipboard into the hidden ImageControl, work on it there, copy it back and Pasteebox it into the
 * pane, between SaveUndoPicture and SaveRedoPicture. Filter operations go to the editor through
 * goeBox, and effects go through frmEffect. While CropMode is set, the image control covers the
 * pane, and its SelectionDone signal ends the crop. Commands call SelectionDone first, so any crop
 * under way is finished before another edit; it returns at once when no crop is running.
 */
#include "viewer/main/EditCommands.h"
#include "viewer/main/FilterHandOver.h"
#include "viewer/main/Form1.h"
#include "viewer/dialogs/Form4.h"
#include "viewer/main/MainMenus.h"
#include "platform/forms/Error.h"
#include "platform/forms/Events.h"
#include "platform/forms/Log.h"
#include "platform/forms/ResumeNext.h"
#include "viewer/dialogs/frmEffect.h"
#include "viewer/dialogs/frmRotate.h"
#include "platform/imagecontrol/ImageControl.h"
#include "platform/paths/ProgramFolder.h"
#include "controls/qrxPicViewer.h"

#include <QCoreApplication>
#include <QHash>

namespace {

// Window background: the fill of rotations.
constexpr uint32_t kWindowColor = 0x80000005;

// Errors end the step; the program goes on.
constexpr forms::ResumeNext<forms::Error, std::bad_alloc> ignoring{lcViewer};

std::shared_ptr<gdi::StdPicture> pictureOf(const QImage &img)
{
    // Wraps the image as a shared picture for PS1->setPicture.
    return std::make_shared<gdi::StdPicture>(gdi::StdPicture::fromImage(img));
}

// Columns width - 1 - i take columns i of the left half.
void mirrorLeftHalf(QImage &img)
{
    // Callers pass RGB32 images, so each scan line can be read as QRgb. For w = 5, columns 0 and 1
    // are copied to 4 and 3, and column 2 stays.
    const int w = img.width();
    for (int y = 0; y < img.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w / 2; ++x)
            row[w - 1 - x] = row[x];
    }
}

} // namespace

EditCommands::EditCommands(Form1 &form) : QObject(&form), form_(form)
{
    // The image control's selection signals drive the in-place crop.
    connect(form_.zendoPicopen, &ImageControl::SelectionDone, this, &EditCommands::SelectionDone);
    connect(form_.zendoPicopen, &ImageControl::SelectionReset, this, &EditCommands::SelectionReset);
}

std::optional<EditorOperation> EditCommands::filterOperation(const QString &group)
{
    using Op = EditorOperation;
    // Built once. It maps a menu group to a filter-editor operation.
    static const QHash<QString, Op> operations = {
        {"optBlur", Op::Blur},         {"optCrosshatch", Op::ScanLines},   {"optEmboss", Op::Emboss},
        {"optEmbossColor", Op::Erode}, {"optPencilDrawing", Op::Contour}, {"optPosterize", Op::Pixelize},
        {"optSpeia", Op::Sepia},       {"optNegative", Op::Negative},     {"optNoise", Op::Noise},
        {"optRemoveNoise", Op::Despeckle},
    };
    if (const auto it = operations.constFind(group); it != operations.cend())
        return *it;
    return std::nullopt;
}

bool EditCommands::run(const QString &group, int index)
{
    // Groups are tried in order: filter operations, then effects, then the image-control commands
    // and submenus. False tells the caller that the group is not handled here.
    if (const auto op = filterOperation(group))
        handOver(*op);
    else if (const int effect = MainMenus::effectIndex(group); effect >= 0)
        Effect(effect);
    else if (group == u"optEdgeDetect" || group == u"optSpray")
        imageControlCommand(group == u"optEdgeDetect");
    else if (group == u"optColor")
        optColor(index);
    else if (group == u"optColorsub")
        optColorsub(index);
    else if (group == u"optImage")
        optImage(index);
    else if (group == u"Cmdrotate")
        Cmdrotate(index);
    else
        return false;
    return true;
}

// ---- In-place crop -----------------------------------------------------------

void EditCommands::coverPane()
{
    ImageControl &c = *form_.zendoPicopen;
    // The control is laid exactly over PS1 and takes focus, so the selection gets the mouse and
    // keys.
    c.setGeometry(form_.PS1->geometry());
    c.show();
    c.raise();
    c.setFocus();
}

void EditCommands::StartCrop()
{
    form_.SaveUndoPicture();
    CropMode = true;
    form_.CopyPictureToClipboard();
    coverPane();
    // If the paste fails, the step ends and crop mode stays on with the control shown.
    ignoring([&] { form_.zendoPicopen->PasteImage(); });
    forms::setHourglass(false);
}

void EditCommands::SelectionReset()
{
    coverPane();
    ImageControl &c = *form_.zendoPicopen;
    // A selection still running is ended before a new one begins.
    if (c.SelectionActive())
        c.EndSelection();
    c.BeginSelection();
}

void EditCommands::SelectionDone()
{
    if (!CropMode)
        return;
    ImageControl &c = *form_.zendoPicopen;
    // The selection is copied before the selection ends; Pasteebox then puts the copy in the pane.
    ignoring([&] { c.CopyShownPicture(); });
    c.EndSelection();
    form_.Pasteebox();
    c.ClearImage();
    c.hide();
    form_.PS1->show();
    form_.SaveRedoPicture();
    // Cleared last, so nothing in this call sees crop mode already off.
    CropMode = false;
}

// ---- Through the filter editor -------------------------------------------------

void EditCommands::handOver(EditorOperation operation)
{
    SelectionDone();
    form_.goeBox(operation);
}

void EditCommands::optColor(int Index)
{
    using Op = EditorOperation;
    static const QHash<int, Op> operations = {
        {0, Op::Sharpen}, {2, Op::Colorize}, {3, Op::RgbLevels}, {5, Op::Brightness}, {6, Op::Contrast}};
    SelectionDone();
    // Indices with no entry, such as 1 and 4, still end any crop and clear the hourglass.
    if (const auto it = operations.constFind(Index); it != operations.cend())
        form_.goeBox(*it);
    forms::setHourglass(false);
}

void EditCommands::optColorsub(int Index)
{
    using Op = EditorOperation;
    static const QHash<int, Op> operations = {{0, Op::BlackAndWhite}, {1, Op::Greys16},   {2, Op::Greys256},
                                              {4, Op::Colors16},      {5, Op::Colors256}, {6, Op::HiColors},
                                              {7, Op::TrueColors}};
    SelectionDone();
    // Index 3 has no entry and only ends any crop.
    if (const auto it = operations.constFind(Index); it != operations.cend())
        form_.goeBox(*it);
}

// ---- Through the effects dialog and the image control -------------------------

void EditCommands::Effect(int Number)
{
    forms::Hourglass busy;
    SelectionDone();
    form_.SaveUndoPicture();
    dialog<frmEffect>().Filter_no(int16_t(Number));
    form_.SaveRedoPicture();
}

void EditCommands::optFilters(int16_t)
{
    forms::Hourglass busy;
    ignoring([&] {
        form_.SaveUndoPicture();
        form_.CopyPictureToClipboard();
        ImageControl &c = *form_.zendoPicopen;
        c.PasteImage();
        c.ResizeImage(100, 100, false);
        // A 100×100 copy of the picture is saved to temp1.bmp in the program folder before
        // frmEffect is shown modally.
        c.SaveAsBmp(paths::programFolder() + QStringLiteral("/temp1.bmp"));
        dialog<frmEffect>().ShowModal(&form_);
        form_.SaveRedoPicture();
    });
}

void EditCommands::imageControlCommand(bool edgeDetect)
{
    forms::Hourglass busy;
    // Spray works on the crop under way.
    if (edgeDetect)
        SelectionDone();
    form_.SaveUndoPicture();
    ImageControl &c = *form_.zendoPicopen;
    ignoring([&] {
        form_.CopyPictureToClipboard();
        c.PasteImage();
        edgeDetect ? c.ApplyEdgeDetect() : c.ApplySpray();
        c.CopyImage();
        form_.Pasteebox();
    });
    // Skipped during a crop, because the control is showing the cropped picture.
    if (!CropMode)
        c.ClearImage(); // the control holds no copy it does not show
    form_.SaveRedoPicture();
}

// ---- Rotate, flip, mirror, scale ---------------------------------------------

void EditCommands::Cmdrotate(int Index)
{
    // Indices 0 to 2 turn by fixed angles and 3 opens the dialog. An empty picture or any other
    // index does nothing, and no undo is saved.
    if (form_.PS1->PictureWidth() == 0 || Index < 0 || Index > 3)
        return;
    SelectionDone();
    forms::Hourglass busy;
    form_.SaveUndoPicture();
    if (Index == 3) {
        // The dialog puts the turned picture into the pane.
        dialog<frmRotate>().ShowModal(&form_);
    } else {
        // The control turns positive angles counter-clockwise.
        static const double angles[3] = {180, -90, 90};
        ImageControl &c = *form_.zendoPicopen;
        ignoring([&] {
            form_.CopyPictureToClipboard();
            c.PasteImage();
            c.RotateImage(angles[Index], kWindowColor);
            c.CopyImage();
            form_.Pasteebox();
        });
        // Cleared even when the step failed.
        c.ClearImage();
    }
    form_.SaveRedoPicture();
}

void EditCommands::optImage(int Index)
{
    forms::Hourglass busy;
    SelectionDone();
    // Read after SelectionDone, so it includes the result of any crop that just ended.
    const auto shown = form_.PS1->Picture();
    switch (Index) {
    case 0: // the Rotate Canvas submenu opened
        form_.SaveRedoPicture();
        return;
    case 1:
    case 2:
        if (!shown || shown->isNull())
            return;
        form_.SaveUndoPicture();
        // mirrored(horizontal, vertical): index 2 flips left to right and index 1 flips top to
        // bottom.
        ignoring([&] { form_.PS1->setPicture(pictureOf(shown->toImage().mirrored(Index == 2, Index == 1))); });
        form_.SaveRedoPicture();
        return;
    case 3:
    case 4:
        form_.SaveUndoPicture();
        ignoring([&] { Index == 3 ? MirrorPictureVertical() : MirrorPictureHorizontal(); });
        form_.SaveRedoPicture();
        break;
    case 6:
        Scale();
        break;
    default:
        break;
    }
    // Reached for indices 3, 4, 6 and any unlisted index; 0 to 2 return before the refresh.
    form_.PS1->PanViewRefresh();
    form_.PS1->update();
}

void EditCommands::MirrorPictureVertical()
{
    const auto shown = form_.PS1->Picture();
    if (!shown || shown->isNull())
        return;
    QImage img = shown->toImage().convertToFormat(QImage::Format_RGB32);
    // Columns a b c d become a b b a: the left half mirrored onto the right.
    mirrorLeftHalf(img);
    form_.PS1->setPicture(pictureOf(img));
}

void EditCommands::MirrorPictureHorizontal()
{
    const auto shown = form_.PS1->Picture();
    if (!shown || shown->isNull())
        return;
    // Flipped first, so columns a b c d become d c b a, and mirroring the left half then gives d c
    // c d.
    QImage img = shown->toImage().convertToFormat(QImage::Format_RGB32).mirrored(true, false);
    mirrorLeftHalf(img);
    form_.PS1->setPicture(pictureOf(img));
}

void EditCommands::Scale()
{
    if (form_.PS1->PictureWidth() == 0)
        return;
    form_.SaveUndoPicture();
    const int width = form_.PS1->PictureWidth(), height = form_.PS1->PictureHeight();
    ResizeWidth = width;
    ResizeHeight = height;
    // Set before the dialog opens, so only an explicit accept in Form4 clears it.
    ResizeCancelled = true; // closed by its frame: as Cancel
    const forms::LoopGuard guard{&form_, form_.PS1};
    dialog<Form4>().ShowModal(&form_);
    // Pending events run before the guard and the cancel flag are checked.
    forms::DoEvents();
    if (!guard.stands() || ResizeCancelled)
        return;
    // The size text is updated only when the dialog changed the dimensions.
    if (form_.PS1->PictureWidth() != width || form_.PS1->PictureHeight() != height)
        form_.setPictureSizeText();
    form_.SaveRedoPicture();
}

// ---- Filter toolbar --------------------------------------------------------------

void EditCommands::Toolbar_Filter_Click(int Index)
{
    // With no picture, the hourglass is cleared and nothing runs.
    if (form_.PS1->PictureWidth() == 0) {
        forms::setHourglass(false);
        return;
    }
    form_.StopSlideAll();
    switch (Index) {
    // Buttons 1, 2 and 7 map to optColor indices 6 (contrast), 5 (brightness) and 2 (colorize).
    case 1: optColor(6); break;
    case 2: optColor(5); break;
    case 3: handOver(EditorOperation::ScanLines); break;
    case 4: handOver(EditorOperation::Blur); break;
    case 5: handOver(EditorOperation::Emboss); break;
    case 6:
        SelectionDone();
        // Button 6 ends any crop and then runs Edit menu command 15.
        form_.Menus->optEdit(15);
        break;
    case 7: optColor(2); break;
    case 8: StartCrop(); break;
    default: break;
    }
}
