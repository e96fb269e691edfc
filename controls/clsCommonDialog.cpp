/*
 * Runs colour, open and save dialogs through forms::responder() and keeps the results in members.
 * apiReturn_ becomes 1 on a choice and 0 on cancel, and a cancel throws forms::Error when
 * cancelError_ is set.
 */
#include "controls/clsCommonDialog.h"

#include "platform/forms/Error.h"
#include "platform/forms/Responder.h"
#include "platform/forms/SystemColors.h"

#include <QFileInfo>

namespace {
const QString kSource = QStringLiteral("clsCommonDialog");
constexpr int32_t CC_RGBINIT = 1;
constexpr int32_t CC_FULLOPEN = 2;
} // namespace

void clsCommonDialog::ShowColor()
{
    // action_ is set only here; the file dialogs leave it unchanged.
    action_ = 3;
    apiReturn_ = 0;
    extendedError_ = 0;
    forms::ColorDialogRequest req;
    // The stored colour is offered only when the CC_RGBINIT flag is set.
    if (flags_ & CC_RGBINIT)
        req.initial = forms::toQColor(color_);
    req.fullOpen = flags_ & CC_FULLOPEN;
    // The custom colours are reset to white on every call.
    for (QColor &c : req.customColors)
        c = Qt::white;
    const QColor chosen = forms::responder().colorDialog(req);
    apiReturn_ = chosen.isValid() ? 1 : 0;
    if (apiReturn_ == 1)
        color_ = forms::fromQColor(chosen);
    else if (cancelError_)
        throw forms::Error(ErrColorCancel, kSource, QStringLiteral("Cancel Pressed"));
}

void clsCommonDialog::ShowOpen()
{
    RunFileDialog(1);
}

void clsCommonDialog::ShowSave()
{
    RunFileDialog(2);
}

// Kind 1 opens, 2 saves. The file name comes back whole (the buffer is as
// long as the name needs).
void clsCommonDialog::RunFileDialog(int kind)
{
    apiReturn_ = 0;
    extendedError_ = 0;
    forms::FileDialogRequest req;
    req.title = dialogTitle_;
    req.initialDir = initDir_;
    req.fileName = fileName_;
    req.filter = forms::qtFileFilter(filter_);
    // filterIndex_ counts from 1, and zero or negative values become 0.
    req.filterIndex = std::max(0, filterIndex_ - 1);
    QString chosen;
    if (kind == 1) {
        const QStringList files = forms::responder().openFiles(req);
        // Only the first chosen file is kept.
        chosen = files.isEmpty() ? QString() : files.first();
    } else {
        chosen = forms::responder().saveFile(req);
        // The default extension is added only when the name has no suffix: "report" with "txt"
        // becomes "report.txt", while "a.csv" stays as it is.
        if (!chosen.isEmpty() && !defaultExt_.isEmpty() && QFileInfo(chosen).suffix().isEmpty())
            chosen += u'.' + defaultExt_;
    }
    apiReturn_ = chosen.isEmpty() ? 0 : 1;
    if (apiReturn_ == 0) {
        if (cancelError_)
            throw forms::Error(ErrFileCancel, kSource, QStringLiteral("Application-defined or object-defined error"));
        return;
    }
    // fileName_ and fileTitle_ change only after a successful choice.
    fileName_ = chosen;
    fileTitle_ = QFileInfo(chosen).fileName();
}
