/*
 * Adapts "|"-separated filter strings to Qt's file dialog and runs it through the responder.
 * ShowFileDialog fills a FileDialogRequest whose customize hook docks the options panel into the
 * dialog's grid. The hook also connects the selection, folder and type signals to
 * SelectionChanged, FolderChanged and TypeChanged. After the dialog returns, the pattern of the
 * type at req.filterIndex goes to the caller and supplies an extension to a bare name. Filter
 * fields alternate description and pattern, so description k sits at index 2k and its pattern at
 * 2k+1.
 */
#include "filters/editor/mDialogEx.h"

#include "filters/editor/fDialogEx.h"
#include "filters/editor/mMisc.h"

#include "platform/forms/Responder.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLineEdit>

namespace mDialogEx {
namespace {

QStringList fields(const QString &Filter)
{
    return Filter.split(QLatin1Char('|'));
}

// "Bitmap (*.bmp)|*.bmp|..." as Qt's name filters.
QStringList nameFilters(const QString &Filter)
{
    // Only the descriptions go to Qt. The i + 1 test drops a trailing description with no pattern,
    // so "Bitmap (*.bmp)|*.bmp|Odd" gives one filter.
    const QStringList f = fields(Filter);
    QStringList out;
    for (int i = 0; i + 1 < f.size(); i += 2)
        out << f[i];
    return out;
}

int typeIndexOf(const QString &Filter, const QString &nameFilter)
{
    // Gives -1 when the name is not one of the descriptions, and TypePatternAt turns -1 into "".
    return int(nameFilters(Filter).indexOf(nameFilter));
}

QLineEdit *nameBox(QFileDialog &d)
{
    // Null when the dialog has no child of that name; every caller checks.
    return d.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
}

bool hasExtension(const QString &path)
{
    // Needs a dot in the last five characters and a non-empty suffix: "a.jpeg" counts,
    // "dir.x/name" does not.
    return path.right(5).contains(QLatin1Char('.')) && !QFileInfo(path).suffix().isEmpty();
}

} // namespace

int32_t FilterIndexOfExtension(const QString &FileName, const QString &Filter)
{
    // Only the last four characters are used: "a.jpg" gives "jpg", while "a.jpeg" gives "jpeg" and
    // so "*.jpeg".
    QString ext = FileName.right(4);
    if (ext.startsWith(QLatin1Char('.')))
        ext = ext.mid(1);
    const QString key = QStringLiteral("*.") + ext;
    const QStringList f = fields(Filter);
    for (int i = 1; i < f.size(); i += 2)
        if (f[i].compare(key, Qt::CaseInsensitive) == 0)
            return i / 2 + 1;
    return 1;
}

QString TypePatternAt(const QString &Filter, int index)
{
    const QStringList f = fields(Filter);
    const int i = 2 * index + 1;
    if (index < 0 || i >= f.size())
        return {};
    const QString p = f[i];
    return p.isEmpty() || p.contains(QLatin1Char(';')) ? QString() : p;
}

void SelectionChanged(QFileDialog &, fDialogEx *panel, const QString &path)
{
    if (!panel || !panel->chkPreview->isChecked() || path.isEmpty() || !mMisc::FileExists(path) ||
        QFileInfo(path).isDir())
        return;
    panel->PreviewFile(path);
}

void FolderChanged(QFileDialog &dialog, fDialogEx *panel)
{
    if (QLineEdit *box = nameBox(dialog))
        box->clear();
    if (panel)
        panel->ClearPreview();
}

void TypeChanged(QFileDialog &dialog, const QString &Filter, const QString &nameFilter)
{
    QLineEdit *box = nameBox(dialog);
    QString name = box ? box->text() : QString();
    if (name.size() > 4) {
        // A dot within the last five characters ends the stem: for "photo.jpeg" (10 characters) it
        // is found at 0 of ".jpeg", keeping left(5) = "photo".
        const int p = int(name.right(5).lastIndexOf(QLatin1Char('.')));
        if (p >= 0)
            name = name.left(name.size() - 5 + p);
    }
    const QString pattern = TypePatternAt(Filter, typeIndexOf(Filter, nameFilter));
    // "*.jpg" gives the default suffix "jpg"; an empty or multi-pattern type leaves the old
    // suffix.
    if (pattern.size() > 2)
        dialog.setDefaultSuffix(pattern.mid(2));
    if (box)
        box->setText(name);
}

QString ShowFileDialog(const QString &FileName, const QString &Filter, int32_t FilterIndex, const QString &Title,
                       int16_t OpenMode, fDialogEx *Panel, QString *TypePattern)
{
    if (!FileName.isEmpty() && FilterIndex == 0)
        FilterIndex = FilterIndexOfExtension(FileName, Filter);
    if (Panel)
        Panel->fraJPEGOptions->setVisible(OpenMode == 0);

    forms::FileDialogRequest req;
    req.title = Title;
    const QFileInfo start(FileName);
    req.initialDir = FileName.isEmpty() ? QString() : start.absolutePath();
    req.fileName = start.fileName();
    req.filter = nameFilters(Filter).join(QStringLiteral(";;"));
    // Turns the 1-based index into a 0-based one; 0 or a negative value picks the first type.
    req.filterIndex = std::max(FilterIndex, 1) - 1;
    req.customize = [&](QFileDialog &d) {
        if (Panel) {
            if (auto *grid = qobject_cast<QGridLayout *>(d.layout()))
                grid->addWidget(Panel, 0, grid->columnCount(), grid->rowCount(), 1);
            Panel->show();
            // Wider by the panel, taller by 150 pixels.
            d.resize(d.width() + Panel->width(), d.height() + 150);
            // The panel goes back to its owner before the dialog goes.
            QObject::connect(&d, &QDialog::finished, Panel, [Panel] {
                Panel->hide();
                Panel->setParent(nullptr);
            });
        }
        QObject::connect(&d, &QFileDialog::currentChanged, &d,
                         [&d, Panel](const QString &path) { SelectionChanged(d, Panel, path); });
        QObject::connect(&d, &QFileDialog::directoryEntered, &d, [&d, Panel] { FolderChanged(d, Panel); });
        if (OpenMode == 0) {
            // The caller asks about the file it writes, whose name may
            // differ from the one given here.
            d.setOption(QFileDialog::DontConfirmOverwrite);
            QObject::connect(&d, &QFileDialog::filterSelected, &d,
                             [&d, &Filter](const QString &f) { TypeChanged(d, Filter, f); });
        }
    };
    QString result = OpenMode == 0 ? forms::responder().saveFile(req) : [&] {
        const QStringList files = forms::responder().openFiles(req);
        return files.isEmpty() ? QString() : files.first();
    }();
    const QString pattern = TypePatternAt(Filter, req.filterIndex);
    if (TypePattern)
        *TypePattern = pattern;
    if (result.isEmpty())
        return {};
    // Appends pattern.mid(1), so "*.jpg" adds ".jpg" to "photo".
    if (pattern.size() > 2 && !hasExtension(result))
        result += pattern.mid(1);
    return result;
}

} // namespace mDialogEx
