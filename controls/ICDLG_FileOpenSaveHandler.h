#pragma once
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <cstdint>

// The open or save dialog with centring, a preview panel borrowed from the
// host while the dialog is open, PreviewItemChanged on every change of the
// selection, and a multi-selection split into a folder and file names.
// The dialog itself goes through the program's responder.
class ICDLG_FileOpenSaveHandler : public QObject {
    Q_OBJECT
public:
    explicit ICDLG_FileOpenSaveHandler(QObject *parent = nullptr);

    // Dialog flags the handler reads.
    static constexpr int32_t OFN_ALLOWMULTISELECT = 0x200;
    static constexpr int32_t OFN_EXPLORER = 0x80000;
    static constexpr int32_t OFN_ENABLEHOOK = 0x20;
    static constexpr int32_t OFN_LONGNAMES = 0x200000;
    // Error numbers (object errors).
    static constexpr int32_t kInvalidWindowHandle = static_cast<int32_t>(0x80044435u);
    static constexpr int32_t kComponentFailure = static_cast<int32_t>(0x80044436u);

    void Init(const QString &Filter, int16_t DefaultFilter, const QString &InitialDir, const QString &FileName,
              const QString &DialogTitle, quintptr HWndOwner, int32_t Flags, bool bShowPreview, QWidget *PreviewObject);

    bool CenterDialog() const { return centerDialog_; }
    void setCenterDialog(bool Value) { centerDialog_ = Value; }
    QString DefaultExt() const { return defaultExt_; }
    void setDefaultExt(const QString &strExt) { defaultExt_ = strExt; }
    bool ShowPreview() const { return showPreview_; }
    void setShowPreview(bool bShow) { showPreview_ = bShow; }
    int16_t DefaultFilter() const { return defaultFilter_; }
    void setDefaultFilter(int16_t v) { defaultFilter_ = v; }
    QString DialogTitle() const { return dialogTitle_; }
    void setDialogTitle(const QString &strTitle) { dialogTitle_ = strTitle; }
    int16_t FileCount() const { return fileCount_; }
    QString FileName() const { return fileName_; }
    void setFileName(const QString &strFileName) { fileName_ = strFileName; }
    QString FileTitle() const { return fileTitle_; }
    void setFileTitle(const QString &strFileTitle) { fileTitle_ = strFileTitle; }
    QString Filter() const { return filter_; }
    void setFilter(const QString &strFilter) { filter_ = strFilter; }
    int32_t Flags() const { return flags_; }
    void setFlags(int32_t eFlags) { flags_ = eFlags; }
    // A window id; 0 is taken unchecked, an id that is no window of this
    // program raises "Invalid window handle".
    quintptr HWndOwner() const { return owner_; }
    void setHWndOwner(quintptr Value);
    QString InitialDir() const { return initialDir_; }
    void setInitialDir(const QString &strInitialDir) { initialDir_ = strInitialDir; }
    int16_t MaxFileSize() const { return maxFileSize_; }
    void setMaxFileSize(int16_t intMaxFileSize) { maxFileSize_ = intMaxFileSize; }
    QString SelectedPath() const { return selectedPath_; }
    void setPreviewObject(QWidget *oObject) { preview_ = oObject; }

    // Item Index of a multi-selection as a full path; FileName otherwise.
    QString GetNextFileName(int Index) const;
    // 0 the open dialog, 1 the save dialog; true when a choice was confirmed.
    bool Show(int DialogType);

    // The extension of a path when it has one to three characters after a
    // non-empty name, else empty.
    static QString PathExtension(const QString &path);
    // "desc|pattern|desc|pattern" as the dialog's filter list.
    static QString dialogFilter(const QString &filter);

signals:
    void PreviewItemChanged(const QString &sFileName, const QString &sFileTitle);

private:
    [[noreturn]] void fail(int32_t number, const QString &description) const;
    void takeResult(const QStringList &files);

    bool centerDialog_ = false;
    QString defaultExt_;
    bool showPreview_ = false;
    int16_t defaultFilter_ = 1;
    QString dialogTitle_;
    int16_t fileCount_ = 0;
    QString fileName_, fileTitle_, filter_;
    int32_t flags_ = 0x280000;
    quintptr owner_ = 0;
    QString initialDir_;
    int16_t maxFileSize_ = 1024;
    QString selectedPath_;
    QPointer<QWidget> preview_;
    QStringList selection_; // item 0 the folder, then the names
};
