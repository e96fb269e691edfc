#pragma once
#include "engine/cDIB.h"

#include <QDialog>
#include <QRect>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class EditorHost;

// Turns the editor's picture a quarter turn and mirrors it, with a preview
// on a reduced copy. Modal; the logic runs without exec().
class fOrientation : public QDialog {
    Q_OBJECT
public:
    explicit fOrientation(EditorHost &main, QWidget *parent = nullptr);
    ~fOrientation() override;

    void Load();
    void rxUpdatePreview();
    void cmdOK_Click();

    QComboBox *cbOrientation;
    std::array<QCheckBox *, 2> chkFlip{};
    QLabel *iPreview;
    QPushButton *cmdOK, *cmdCancel;
    // The preview rectangle inside iPreview.
    QRect previewRect() const { return rect_; }
    const cDIB &previewPicture() const { return preview_; }

private:
    bool chosen() const;
    EditorHost &main_;
    cDIB source_, preview_;
    QRect rect_;
};
