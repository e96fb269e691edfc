/*
 * Wraps the responder's open and save file dialogs. Init stores the settings. Show turns the
 * filter and flags into a FileDialogRequest, adds the preview widget and a selection callback that
 * emits PreviewItemChanged when hook, explorer and preview settings allow, and runs the dialog. On
 * success takeResult fills the file title, folder, FileName and the selection list that
 * GetNextFileName reads.
 */
#include "controls/ICDLG_FileOpenSaveHandler.h"
#include "platform/forms/Error.h"
#include "platform/forms/Responder.h"

#include <QFileInfo>

ICDLG_FileOpenSaveHandler::ICDLG_FileOpenSaveHandler(QObject *parent) : QObject(parent) {}

void ICDLG_FileOpenSaveHandler::fail(int32_t number, const QString &description) const
{
    throw forms::Error(number, forms::appTitle() + QStringLiteral(".ICDLG_FileOpenSaveHandler"), description);
}

void ICDLG_FileOpenSaveHandler::Init(const QString &Filter, int16_t DefaultFilter, const QString &InitialDir,
                                     const QString &FileName, const QString &DialogTitle, quintptr HWndOwner,
                                     int32_t Flags, bool bShowPreview, QWidget *PreviewObject)
{
    filter_ = Filter;
    defaultFilter_ = DefaultFilter;
    initialDir_ = InitialDir;
    fileName_ = FileName;
    dialogTitle_ = DialogTitle;
    showPreview_ = bShowPreview;
    preview_ = PreviewObject;
    setHWndOwner(HWndOwner);
    flags_ = Flags;
}

void ICDLG_FileOpenSaveHandler::setHWndOwner(quintptr Value)
{
    // Zero means no owner; any other handle must name an existing window.
    if (Value != 0 && !QWidget::find(static_cast<WId>(Value)))
        fail(kInvalidWindowHandle, QStringLiteral("Invalid window handle"));
    owner_ = Value;
}

QString ICDLG_FileOpenSaveHandler::GetNextFileName(int Index) const
{
    // selection_[0] holds the folder and names start at 1. For example, picking a.txt and b.txt in
    // /d gives ["/d", "a.txt", "b.txt"], and index 2 yields "/d/b.txt"; with one file, every index
    // yields FileName.
    if (fileCount_ != 1 && Index >= 1 && Index <= fileCount_ && Index < selection_.size())
        return selectedPath_ + u'/' + selection_[Index];
    return fileName_;
}

// An extension is returned only when 1 to 3 characters follow the last dot and a name precedes it.
// For example, "photo.jpeg" and ".bmp" give empty, while " a.bmp " gives "bmp" after trimming.
QString ICDLG_FileOpenSaveHandler::PathExtension(const QString &path)
{
    if (!path.contains(u'.'))
        return QString();
    const QString p = path.trimmed();
    const int dot = p.lastIndexOf(u'.');
    const QString ext = p.mid(dot + 1), name = p.left(dot);
    return ext.size() >= 1 && ext.size() <= 3 && !name.isEmpty() ? ext : QString();
}

QString ICDLG_FileOpenSaveHandler::dialogFilter(const QString &filter)
{
    // The filter alternates descriptions and patterns. For example, "Images|*.bmp;*.jpg|All|*.*"
    // becomes "Images (*.bmp *.jpg);;All (*.*)", and a trailing description without patterns is
    // dropped.
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString &p : parts[i + 1].split(u';', Qt::SkipEmptyParts))
            patterns << p.trimmed();
        out << QStringLiteral("%1 (%2)").arg(parts[i].trimmed(), patterns.join(u' '));
    }
    return out.join(QStringLiteral(";;"));
}

bool ICDLG_FileOpenSaveHandler::Show(int DialogType)
{
    // DialogType 0 opens and 1 saves; any other value returns false without showing a dialog.
    if (DialogType != 0 && DialogType != 1)
        return false;
    // Centring adds the hook flag to flags_ itself, so it stays set for later calls.
    if (centerDialog_)
        flags_ |= OFN_ENABLEHOOK;
    forms::FileDialogRequest req;
    req.title = dialogTitle_;
    req.initialDir = initialDir_;
    req.filter = dialogFilter(filter_);
    // DefaultFilter counts from 1 and the request counts from 0, so 0 becomes -1.
    req.filterIndex = defaultFilter_ - 1;
    req.multiSelect = flags_ & OFN_ALLOWMULTISELECT;
    req.centered = centerDialog_;
    const bool hooked = (flags_ & OFN_ENABLEHOOK) && (flags_ & OFN_EXPLORER);
    if (hooked && showPreview_ && preview_)
        req.preview = preview_;
    if (hooked && showPreview_) {
        // Each selection change first emits an empty pair, then the path and its extension when a
        // file is selected.
        req.selectionChanged = [this](const QString &path) {
            emit PreviewItemChanged(QString(), QString());
            if (!path.isEmpty())
                emit PreviewItemChanged(path, PathExtension(path));
        };
    }
    try {
        QStringList files;
        if (DialogType == 0) {
            files = forms::responder().openFiles(req);
        } else {
            const QString f = forms::responder().saveFile(req);
            if (!f.isEmpty())
                files << f;
        }
        // A cancel returns false and leaves the earlier results in place.
        if (files.isEmpty())
            return false;
        takeResult(files);
        return true;
    } catch (const std::exception &) {
        QString d = QStringLiteral("ICDLG_FileOpenSaveHandler component failure");
        // When a preview is in use, the failure message also tells the user to check the preview
        // object's window handle.
        if (showPreview_)
            d += QStringLiteral("\n\nNote: Make sure the preview object has a valid window handle(HWND)");
        fail(kComponentFailure, d);
    }
}

void ICDLG_FileOpenSaveHandler::takeResult(const QStringList &files)
{
    selection_.clear();
    const QString first = files.first();
    fileTitle_ = QFileInfo(first).fileName();
    // With multiselect off, only the first returned file is kept even if several came back.
    if (files.size() == 1 || !(flags_ & OFN_ALLOWMULTISELECT)) {
        // One file: the folder keeps its trailing separator.
        fileCount_ = 1;
        const int slash = first.lastIndexOf(u'/');
        // For example, "/d/a.txt" gives the path "/d/", and a name without a slash gives an empty
        // path.
        selectedPath_ = slash >= 0 ? first.left(slash + 1) : QString();
        fileName_ = first;
        return;
    }
    // Several files: no length limit, every name is kept.
    QString folder = QFileInfo(first).absolutePath();
    selection_ << folder;
    for (const QString &f : files)
        selection_ << QFileInfo(f).fileName();
    // The count is capped at 32767 so it fits the 16-bit field.
    fileCount_ = static_cast<int16_t>(qMin<qsizetype>(files.size(), 32767));
    selectedPath_ = folder;
    // FileName becomes the full path of the first selected file.
    fileName_ = folder + u'/' + selection_[1];
}
