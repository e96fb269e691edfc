/*
 * Holds the inputs and results of a colour, open or save dialog as plain fields behind getter and
 * setter pairs, all starting at zero, false, empty or null. Callers set fields such as Filter,
 * InitDir, Flags and CancelError, call ShowColor, ShowOpen or ShowSave, then read results such as
 * FileName, FileTitle and color. Action, APIReturn and ExtendedError have getters only, so only
 * the class's own methods can change them. RunFileDialog is a private helper that takes a kind
 * number.
 */
#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>

// The colour, open and save dialogs through one object with the property set
// of the common-dialog component. A cancel is an error only with CancelError.
class clsCommonDialog {
public:
    // The cancel errors callers can see.
    static constexpr int ErrColorCancel = -2147221504 + 894; // 0x8004037E "Cancel Pressed"
    // The file dialogs' cancel code is a small positive number, while the colour dialog's is a
    // large negative one, so callers must check for whichever code belongs to the dialog they
    // showed.
    static constexpr int ErrFileCancel = 2001;

    void ShowColor();
    void ShowOpen();
    void ShowSave();

    int16_t Action() const { return action_; }
    bool CancelError() const { return cancelError_; }
    void setCancelError(bool v) { cancelError_ = v; }
    uint32_t color() const { return color_; }
    void setColor(uint32_t v) { color_ = v; }
    QString DefaultExt() const { return defaultExt_; }
    void setDefaultExt(const QString &v) { defaultExt_ = v; }
    QString DialogTitle() const { return dialogTitle_; }
    void setDialogTitle(const QString &v) { dialogTitle_ = v; }
    QString FileName() const { return fileName_; }
    void setFileName(const QString &v) { fileName_ = v; }
    QString FileTitle() const { return fileTitle_; }
    void setFileTitle(const QString &v) { fileTitle_ = v; }
    QString Filter() const { return filter_; }
    void setFilter(const QString &v) { filter_ = v; }
    int16_t FilterIndex() const { return filterIndex_; }
    void setFilterIndex(int16_t v) { filterIndex_ = v; }
    int32_t Flags() const { return flags_; }
    void setFlags(int32_t v) { flags_ = v; }
    int32_t hdc() const { return hdc_; }
    void sethdc(int32_t v) { hdc_ = v; }
    int32_t Max() const { return max_; }
    void setMax(int32_t v) { max_ = v; }
    int32_t Min() const { return min_; }
    void setMin(int32_t v) { min_ = v; }
    QString InitDir() const { return initDir_; }
    void setInitDir(const QString &v) { initDir_ = v; }
    int32_t MaxFileSize() const { return maxFileSize_; }
    void setMaxFileSize(int32_t v) { maxFileSize_ = v; }
    // Returns null once the object set here has been destroyed, because the field is a QPointer.
    QObject *Object() const { return object_; }
    void setObject(QObject *v) { object_ = v; }
    int32_t APIReturn() const { return apiReturn_; }
    int32_t ExtendedError() const { return extendedError_; }

private:
    // Not reachable from outside the class; the meaning of the kind number is fixed by the class's
    // own methods.
    void RunFileDialog(int kind);

    int16_t action_ = 0;
    bool cancelError_ = false;
    uint32_t color_ = 0;
    QString defaultExt_, dialogTitle_, fileName_, fileTitle_, filter_, initDir_;
    int16_t filterIndex_ = 0;
    int32_t flags_ = 0, hdc_ = 0, max_ = 0, min_ = 0, maxFileSize_ = 0;
    QPointer<QObject> object_;
    // Result fields with no public setter; they stay zero until a Show method changes them.
    int32_t apiReturn_ = 0, extendedError_ = 0;
};
