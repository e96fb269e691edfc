/*
 * Supplies the program's modal interactions (message, input and list prompts, file, folder and
 * colour dialogs) through a replaceable Responder whose default, DialogResponder, uses Qt's
 * dialogs, each run while a NestedLoop lives. MsgBox and InputBox come first: while ending() holds
 * they return at once, they fill in the application title, and MsgBox lets LaterBoxes hold back
 * boxes that only inform. qtFileFilter turns pipe-separated "name|patterns" pairs into Qt's ";;"
 * filter form.
 */
#include "platform/forms/Responder.h"
#include "platform/forms/LaterBoxes.h"
#include "platform/forms/Events.h"

#include <QColorDialog>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QInputDialog>
#include <QMessageBox>

namespace forms {

// Runs the dialog with exec while a NestedLoop lives and returns exec's result.
int Responder::showModal(QDialog &dialog)
{
    NestedLoop loop;
    return dialog.exec();
}
namespace {

class DialogResponder : public Responder {
public:
    int msgBox(const QString &prompt, int style, const QString &title) override
    {
        QMessageBox box;
        box.setWindowTitle(title);
        box.setText(prompt);
        // Bits 0x70 pick the icon; any other value leaves the box without one.
        switch (style & 0x70) {
        case vbCritical: box.setIcon(QMessageBox::Critical); break;
        case vbQuestion: box.setIcon(QMessageBox::Question); break;
        case vbExclamation: box.setIcon(QMessageBox::Warning); break;
        case vbInformation: box.setIcon(QMessageBox::Information); break;
        default: break;
        }
        struct B { QMessageBox::StandardButton b; int result; };
        std::vector<B> buttons;
        // The low three bits pick the buttons, each paired with the value it answers; an unknown
        // value gives OK alone.
        switch (style & 0x7) {
        case vbOKCancel: buttons = {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}}; break;
        case vbAbortRetryIgnore:
            buttons = {{QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry}, {QMessageBox::Ignore, vbIgnore}};
            break;
        case vbYesNoCancel:
            buttons = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
            break;
        case vbYesNo: buttons = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}}; break;
        case vbRetryCancel: buttons = {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}}; break;
        default: buttons = {{QMessageBox::Ok, vbOK}}; break;
        }
        QMessageBox::StandardButtons set;
        for (const B &b : buttons)
            set |= b.b;
        box.setStandardButtons(set);
        NestedLoop loop;
        const int chosen = box.exec();
        // The clicked standard button is mapped back to its answer value.
        for (const B &b : buttons)
            if (chosen == b.b)
                return b.result;
        // If no listed button matched, a box with several buttons answers vbCancel and a lone OK
        // answers vbOK.
        return buttons.size() > 1 ? vbCancel : vbOK;
    }

    int chooseItem(const QString &title, const QString &prompt, const QStringList &items, int current) override
    {
        bool ok = false;
        NestedLoop loop;
        // A negative current index starts at the first item; the list cannot be edited.
        const QString chosen =
            QInputDialog::getItem(nullptr, title, prompt, items, std::max(0, current), false, &ok);
        // The answer is the first index holding the chosen text, so with duplicate items the first
        // match wins; cancel gives -1.
        return ok ? static_cast<int>(items.indexOf(chosen)) : -1;
    }

    QString inputBox(const QString &prompt, const QString &title, const QString &defaultText) override
    {
        bool ok = false;
        NestedLoop loop;
        QString text = QInputDialog::getText(nullptr, title, prompt, QLineEdit::Normal, defaultText, &ok);
        // Cancel returns an empty QString.
        return ok ? text : QString();
    }

    QStringList openFiles(FileDialogRequest &req) override
    {
        // A preview panel, a selection callback or centring each needs the non-native dialog.
        if (req.preview || req.selectionChanged || req.centered)
            return openWithPreview(req);
        QString selected;
        // filterIndex picks the starting filter among the ";;"-separated entries only when it is
        // in range.
        const QStringList filters = req.filter.split(QStringLiteral(";;"));
        if (req.filterIndex >= 0 && req.filterIndex < filters.size())
            selected = filters[req.filterIndex];
        QStringList files;
        // A given file name is joined to the folder with "/" as the starting selection.
        const QString start = req.fileName.isEmpty() ? req.initialDir : req.initialDir + "/" + req.fileName;
        NestedLoop loop;
        if (req.multiSelect)
            files = QFileDialog::getOpenFileNames(nullptr, req.title, start, req.filter, &selected);
        else {
            QString f = QFileDialog::getOpenFileName(nullptr, req.title, start, req.filter, &selected);
            if (!f.isEmpty())
                files << f;
        }
        // The chosen filter's position is written back; an unknown filter gives 0.
        req.filterIndex = std::max<int>(0, static_cast<int>(filters.indexOf(selected)));
        return files;
    }

    // A dialog of our own (not the desktop's) that can hold the preview panel.
    static QStringList openWithPreview(FileDialogRequest &req)
    {
        QFileDialog dlg(nullptr, req.title, req.initialDir, req.filter);
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        dlg.setFileMode(req.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        const QStringList filters = req.filter.split(QStringLiteral(";;"));
        if (req.filterIndex >= 0 && req.filterIndex < filters.size())
            dlg.selectNameFilter(filters[req.filterIndex]);
        if (!req.fileName.isEmpty())
            dlg.selectFile(req.fileName);
        // The preview's own parent is remembered so the widget can be handed back after the dialog
        // has borrowed it.
        QWidget *home = req.preview ? req.preview->parentWidget() : nullptr;
        if (req.preview) {
            // The preview is added as a new row spanning every column, but only when the dialog's
            // layout is a QGridLayout.
            if (auto *grid = qobject_cast<QGridLayout *>(dlg.layout())) {
                grid->addWidget(req.preview, grid->rowCount(), 0, 1, grid->columnCount());
                req.preview->show();
            }
        }
        if (req.selectionChanged) {
            auto changed = req.selectionChanged;
            // The callback gets the path for files and an empty string for folders or nothing.
            QObject::connect(&dlg, &QFileDialog::currentChanged, &dlg, [changed](const QString &path) {
                changed(QFileInfo(path).isFile() ? path : QString());
            });
        }
        if (req.centered) {
            dlg.adjustSize();
            if (const QScreen *s = QGuiApplication::primaryScreen())
                dlg.move(s->availableGeometry().center() - dlg.rect().center());
        }
        NestedLoop loop;
        const bool ok = dlg.exec() == QDialog::Accepted;
        // A last empty call after the dialog closes tells the listener nothing is selected.
        if (req.selectionChanged)
            req.selectionChanged(QString());
        if (req.preview) {
            req.preview->hide();
            // The preview is reparented before dlg goes out of scope; as dlg's child it would
            // otherwise be deleted with it.
            req.preview->setParent(home);
        }
        req.filterIndex = std::max<int>(0, static_cast<int>(filters.indexOf(dlg.selectedNameFilter())));
        return ok ? dlg.selectedFiles() : QStringList();
    }

    QString saveFile(FileDialogRequest &req) override
    {
        QString selected;
        const QStringList filters = req.filter.split(QStringLiteral(";;"));
        if (req.filterIndex >= 0 && req.filterIndex < filters.size())
            selected = filters[req.filterIndex];
        const QString start = req.fileName.isEmpty() ? req.initialDir : req.initialDir + "/" + req.fileName;
        // The customize hook gets a non-native save dialog to change before it runs.
        if (req.customize) {
            QFileDialog d(nullptr, req.title, start, req.filter);
            d.setOption(QFileDialog::DontUseNativeDialog);
            d.setAcceptMode(QFileDialog::AcceptSave);
            if (!selected.isEmpty())
                d.selectNameFilter(selected);
            req.customize(d);
            NestedLoop loop;
            // An accepted dialog with no selected file counts as cancelled.
            const bool ok = d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty();
            req.filterIndex = std::max<int>(0, static_cast<int>(filters.indexOf(d.selectedNameFilter())));
            return ok ? d.selectedFiles().first() : QString();
        }
        NestedLoop loop;
        QString f = QFileDialog::getSaveFileName(nullptr, req.title, start, req.filter, &selected);
        req.filterIndex = std::max<int>(0, static_cast<int>(filters.indexOf(selected)));
        return f;
    }

    QString chooseFolder(const QString &title, const QString &initialDir) override
    {
        NestedLoop loop;
        return QFileDialog::getExistingDirectory(nullptr, title, initialDir);
    }

    QColor chooseColor(const QColor &initial, const QString &title) override
    {
        NestedLoop loop;
        return QColorDialog::getColor(initial, nullptr, title);
    }

    QColor colorDialog(ColorDialogRequest &req) override
    {
        QColorDialog dialog(req.owner);
        if (!req.title.trimmed().isEmpty())
            dialog.setWindowTitle(req.title);
        if (req.initial.isValid())
            dialog.setCurrentColor(req.initial);
        // Only valid entries replace Qt's 16 custom colour slots, but all 16 are read back
        // afterwards.
        for (int i = 0; i < 16; ++i)
            if (req.customColors[i].isValid())
                QColorDialog::setCustomColor(i, req.customColors[i]);
        if (req.centre) {
            dialog.adjustSize();
            if (QScreen *screen = req.owner ? req.owner->screen() : QGuiApplication::primaryScreen()) {
                const QRect desk = screen->geometry();
                // Centred on the whole screen: with a 1920-pixel-wide screen and a 600-pixel
                // dialog, x is 660 from the screen's left edge.
                dialog.move(desk.x() + std::abs(desk.width() - dialog.width()) / 2,
                            desk.y() + std::abs(desk.height() - dialog.height()) / 2);
            }
        }
        NestedLoop loop;
        const bool ok = dialog.exec() == QDialog::Accepted;
        for (int i = 0; i < 16; ++i)
            req.customColors[i] = QColorDialog::customColor(i);
        // Cancel gives an invalid QColor.
        return ok ? dialog.selectedColor() : QColor();
    }
};

std::shared_ptr<Responder> &current()
{
    // Created on first use with the Qt dialog responder.
    static std::shared_ptr<Responder> r = std::make_shared<DialogResponder>();
    return r;
}

QString &titleStore()
{
    static QString t;
    return t;
}

} // namespace

QString qtFileFilter(const QString &pipeFilter)
{
    // "Pictures|*.bmp;*.jpg|All|*.*" gives "Pictures (*.bmp *.jpg);;All (*.*)"; a trailing name
    // without patterns is dropped.
    const QStringList parts = pipeFilter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = parts[i + 1].trimmed();
        // A pair whose pattern part is blank is skipped.
        if (patterns.isEmpty())
            continue;
        QStringList list = patterns.split(u';', Qt::SkipEmptyParts);
        for (QString &p : list)
            p = p.trimmed();
        out << QStringLiteral("%1 (%2)").arg(parts[i].trimmed(), list.join(u' '));
    }
    return out.join(QStringLiteral(";;"));
}

Responder &responder()
{
    return *current();
}

void setResponder(std::shared_ptr<Responder> r)
{
    // A null responder restores the default dialog responder.
    current() = r ? std::move(r) : std::make_shared<DialogResponder>();
}

void setAppTitle(const QString &title)
{
    titleStore() = title;
}

QString appTitle()
{
    return titleStore();
}

namespace {
// What a box answers when its close button (or Escape) ends it.
int closedAnswer(int style)
{
    // Cancel is the answer wherever the box offers it; otherwise No, Abort or OK.
    switch (style & 0x7) {
    case vbOKCancel:
    case vbYesNoCancel:
    case vbRetryCancel: return vbCancel;
    case vbYesNo: return vbNo;
    case vbAbortRetryIgnore: return vbAbort;
    default: return vbOK;
    }
}
} // namespace

int MsgBox(const QString &prompt, int style, const QString &title)
{
    // The program is ending: no box comes up that nobody will answer.
    if (ending())
        return closedAnswer(style);
    // An empty title falls back to the application title.
    const QString shownTitle = title.isEmpty() ? appTitle() : title;
    // A kept box is answered OK at once and comes up later.
    if (LaterBoxes::keep(prompt, style, shownTitle))
        return vbOK;
    return responder().msgBox(prompt, style, shownTitle);
}

QString InputBox(const QString &prompt, const QString &title, const QString &defaultText)
{
    // While the program is ending, nothing is asked and the answer is empty.
    if (ending())
        return {};
    return responder().inputBox(prompt, title.isEmpty() ? appTitle() : title, defaultText);
}

} // namespace forms
