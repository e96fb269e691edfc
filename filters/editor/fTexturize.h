#pragma once
#include "engine/cDIB.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollBar;
class QToolBar;
class EditorHost;
class ucCanvas;

// Lays a texture over the editor's picture: a texture file of a folder,
// turned by quarter turns, embossed or engraved with a weight, previewed on
// the main picture and applied. Modal; the logic runs without exec().
class fTexturize : public QDialog {
    Q_OBJECT
public:
    explicit fTexturize(EditorHost &main, QWidget *parent = nullptr);
    ~fTexturize() override;

    // True while a preview runs: the main window takes no snapshot then.
    bool Previewing() const { return m_Previewing; }

    // The window's activation: the picture previews start from.
    void Activate();
    // The folder of the texture list (a path change).
    void setFolder(const QString &folder);
    QString folder() const { return folder_; }
    // A click on the texture list's entry (-1: none).
    void flTextures_Click(int index);
    void cmdBrowse_Click();
    void cmdRotate90_Click();
    void cmdPreview_Click();
    void cmdApply_Click();
    void Command_ButtonClick(const QString &Key);

    QListWidget *flTextures;
    QLineEdit *txtFolder;
    QPushButton *cmdBrowse, *cmdRotate90, *cmdPreview, *cmdApply, *cmdClose;
    ucCanvas *Preview;
    QCheckBox *chkFitMode, *chkInvertTexture, *chkNoClose;
    QScrollBar *sbWeight;
    QLabel *lblWeightV;
    QToolBar *Command;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void done(int result) override;

private:
    void Load();
    void rxTexturize();
    void clearTexture();
    void weightChanged();
    void invertClicked();
    bool fileSelected() const;
    void restoreBefore();

    EditorHost &main_;
    cDIB m_DIBBefore;
    bool m_Previewing = false;
    // A preview on the main picture that was not applied.
    bool previewShown_ = false;
    bool lastInvert_ = false;
    bool unloaded_ = false;
    QString folder_;
};
