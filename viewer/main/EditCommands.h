#pragma once
#include "platform/profile/EditorOperation.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>

class Form1;

// The commands that change the shown picture: the Filters menu, the colour
// items and the rotate, flip, mirror and scale items of the Image menu, the
// filter toolbar and the in-place crop in the image control. Each stores
// the picture before and after its change in the undo store, and first
// ends a crop under way.
class EditCommands : public QObject {
    Q_OBJECT
public:
    explicit EditCommands(Form1 &form);

    // Runs an item of the editing groups; false for any other group.
    bool run(const QString &group, int index);

    // True while a crop is under way in the image control.
    bool CropMode = false;
    // The image control's SelectionDone: the selection becomes the picture.
    void SelectionDone();
    void SelectionReset();
    // Filter toolbar button 8.
    void StartCrop();

    void optColor(int Index);
    void optColorsub(int Index);
    void optImage(int Index);
    void Cmdrotate(int Index);
    // Filter toolbar click, buttons 1 to 8.
    void Toolbar_Filter_Click(int Index);
    // An effect of the effects dialog by its number.
    void Effect(int Number);
    // The effects dialog on a 100 x 100 sample of the picture.
    void optFilters(int16_t Index);

    // Symmetric about the vertical centre line, made from the left half
    // (vertical) or the right half (horizontal).
    void MirrorPictureVertical();
    void MirrorPictureHorizontal();

    // The operation the filter editor gets for an item of the Filters
    // menu; none for another item.
    static std::optional<EditorOperation> filterOperation(const QString &group);

private:
    void handOver(EditorOperation operation);
    // Edge detect or spray, run in the image control.
    void imageControlCommand(bool edgeDetect);
    void Scale();
    // Places the image control over the picture pane and shows it.
    void coverPane();
    Form1 &form_;
};
