#pragma once
#include "platform/gdi/StdPicture.h"
#include "platform/profile/EditorOperation.h"

#include <QString>
#include <cstdint>
#include <memory>

class Form1;

// The shown picture handed to the filter editor and taken back: the editor
// is started with the picture in temp.bmp and an operation number under
// "Filter"; it leaves the changed picture in temp.bmp and on the clipboard
// and "WinState" at 1, and the next press of a mouse button other than the
// right one on the picture pane takes it in, whatever was shown or closed in
// between. Only that picture is taken: not another one found on the
// clipboard instead (copied elsewhere after text had hidden the editor's).
class FilterHandOver {
public:
    explicit FilterHandOver(Form1 &form);

    // Hands the shown picture over with an operation number; nothing
    // happens without a picture.
    void goeBox(EditorOperation operation);
    // A mouse button went down on the picture pane.
    void paneMouseDown(short Button);
    // The editor has handed a picture back that no press has taken in yet
    // ("WinState" is 1).
    static bool pictureWaiting();
    // The clipboard's picture becomes the shown picture, saved as temp.bmp.
    void Pasteebox();
    // The picture is the one the editor handed back: the one in temp.bmp.
    static bool isEditorsPicture(const QImage &picture);
    // The shown picture goes to the clipboard.
    void CopyPictureToClipboard();
    // temp.bmp in the program folder.
    static QString tempBmpPath();
    // The editor started; Filters beside this program unless set.
    QString editorPath() const { return editor_; }
    void setEditorPath(const QString &path) { editor_ = path; }

private:
    void show(const QImage &picture);

    Form1 &form_;
    QString editor_;
};
