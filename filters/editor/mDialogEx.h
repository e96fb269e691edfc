#pragma once
#include <QString>
#include <cstdint>

class QFileDialog;
class fDialogEx;

// The save dialog with the options panel: Qt's own file dialog with the
// panel beside its controls, following the selection (preview), the folder
// and the file type.
namespace mDialogEx {

// Shows the dialog through the responder. Filter holds description and
// pattern pairs separated by "|"; FilterIndex is 1-based, 0 lets the
// file name's extension choose. Returns the chosen path, or "" on cancel.
// A name without extension gets the chosen type's. TypePattern receives the
// pattern of the chosen type ("*.jpg"). The save dialog asks nothing about
// an existing file: the caller asks about the file it writes.
QString ShowFileDialog(const QString &FileName, const QString &Filter, int32_t FilterIndex, const QString &Title,
                       int16_t OpenMode, fDialogEx *Panel, QString *TypePattern = nullptr);

// The 1-based filter index whose pattern is the name's extension; 1 when
// none is.
int32_t FilterIndexOfExtension(const QString &FileName, const QString &Filter);

// The pattern of a 0-based type of a "|" filter, "" when it has none or
// several.
QString TypePatternAt(const QString &Filter, int index);

// The dialog's reactions, as its signals run them.
void SelectionChanged(QFileDialog &dialog, fDialogEx *panel, const QString &path);
void FolderChanged(QFileDialog &dialog, fDialogEx *panel);
// The name typed loses its extension and the type's becomes the default.
void TypeChanged(QFileDialog &dialog, const QString &Filter, const QString &nameFilter);

} // namespace mDialogEx
