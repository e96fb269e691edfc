/*
 * Checks whether a file exists, with wildcard support, and shortens paths to fit a pixel width.
 * Two more helpers style the editor's push buttons and sliders.
 */
#include "filters/editor/mMisc.h"

#include "controls/ControlArt.h"
#include "controls/qrxSlider.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPushButton>

namespace mMisc {

bool FileExists(const QString &Path)
{
    if (Path.isEmpty())
        return false;
    // A pattern is matched against the entries of its folder, with hidden and system entries
    // included and "." and ".." left out.
    if (Path.contains(u'*') || Path.contains(u'?')) {
        const QFileInfo fi(Path);
        const QDir dir = fi.dir();
        return !dir.entryList({fi.fileName()}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                    .isEmpty();
    }
    return QFileInfo::exists(Path);
}

QString CompactPath(const QFont &font, const QString &Path, int Width)
{
    const QFontMetrics fm(font);
    auto fits = [&](const QString &t) { return fm.horizontalAdvance(t) <= Width; };
    if (fits(Path))
        return Path;
    const QString ellipsis = QStringLiteral("...");
    const qsizetype lastSep = Path.lastIndexOf(u'/');
    // With no separator, the text is simply elided at the right.
    if (lastSep < 0)
        return fm.elidedText(Path, Qt::ElideRight, Width);
    const QString name = Path.mid(lastSep); // "/file.ext"
    // The root part stays: "/home/" of "/home/a/b/file.ext".
    const qsizetype firstSep = Path.indexOf(u'/', 1);
    const QString head = (firstSep > 0 && firstSep < lastSep) ? Path.left(firstSep + 1) : QString();
    const QStringList folders = Path.mid(head.size(), lastSep - head.size()).split(u'/', Qt::SkipEmptyParts);
    // Drop folders after the root, nearest the root first, until it fits.
    for (qsizetype drop = 1; drop <= folders.size(); ++drop) {
        QString rest;
        for (qsizetype k = drop; k < folders.size(); ++k)
            rest += u'/' + folders[k];
        const QString candidate = head + ellipsis + rest + name;
        if (fits(candidate))
            return candidate;
    }
    // Next comes ".../file.ext", and last the bare name cut at the right.
    if (fits(ellipsis + name))
        return ellipsis + name;
    return fm.elidedText(name.mid(1), Qt::ElideRight, Width);
}

void SetPushButtonStyle(QPushButton *Button)
{
    if (!Button)
        return;
    // Clearing autoDefault as well stops the button from becoming the default when it takes focus.
    Button->setDefault(false);
    Button->setAutoDefault(false);
    Button->update();
}

void SetEditorSlider(qrxSlider *Slider)
{
    Slider->setOrientation(0);
    Slider->setRailStyle(2);
    Slider->setShowValueTip(false);
    Slider->setSliderIcon(ControlArt::sliderThumb());
}

} // namespace mMisc
