/*
 * Builds the quick toolbar from a fixed list of 29 positions, separators included, and reports
 * each button press as ButtonClick with the button's key. A button is reached by its 1-based
 * position, which counts separators, or by its key compared without case; UpdateCommandState
 * depends on those positions. Scroll and Crop share an exclusive group, so checking one unchecks
 * the other, while Fit mode toggles on its own.
 */
#include "filters/editor/QuickToolbar.h"

#include "platform/paths/ProgramFolder.h"

#include <QAction>
#include <QActionGroup>
#include <QIcon>

namespace {
struct Position {
    const char *key; // null: separator
    const char *tip;
};
// Positions 20 to 29 run from Sharpen to Texturize, separators 23 and 27 included.
// UpdateCommandState enables them by number, so inserting a row shifts that range.
const Position kPositions[29] = {
    {"Open", "Open..."}, {"Save", "Save"}, {"Print", "Print..."}, {nullptr, nullptr},
    {"Undo", "Undo"}, {"Redo", "Redo"}, {nullptr, nullptr}, {"Scroll", "Scroll mode"},
    {"Crop", "Crop mode"}, {nullptr, nullptr}, {"ZoomIn", "Zoom in"}, {"ZoomOut", "Zoom out"},
    {"RealSize", "1 : 1"}, {nullptr, nullptr}, {"FitMode", "Fit mode"}, {nullptr, nullptr},
    {"Resize", "Resize..."}, {"Orientation", "Orientation..."}, {nullptr, nullptr}, {"Sharpen", "Sharpen"},
    {"Soften", "Soften"}, {"Despeckle", "Despeckle"}, {nullptr, nullptr}, {"Brightness", "Brightness..."},
    {"Contrast", "Contrast..."}, {"Saturation", "Saturation..."}, {nullptr, nullptr},
    {"Filter", "Filter browser..."}, {"Texturize", "Texturize..."},
};
} // namespace

QuickToolbar::QuickToolbar(QWidget *parent) : QToolBar(QStringLiteral("Quick"), parent)
{
    setObjectName(QStringLiteral("Quick"));
    setIconSize(QSize(16, 16));
    setMovable(false);
    auto *group = new QActionGroup(this);
    for (const Position &p : kPositions) {
        if (!p.key) {
            positions_.push_back(addSeparator());
            continue;
        }
        const QString key = QString::fromLatin1(p.key);
        // Each icon is loaded from Images/Editor/ and named after the key, such as ZoomIn.png.
        QAction *a = addAction(QIcon(paths::assetPath(QStringLiteral("Images/Editor/%1.png").arg(key))),
                               QString::fromLatin1(p.tip));
        a->setObjectName(key);
        a->setToolTip(QString::fromLatin1(p.tip));
        if (key == QLatin1String("Scroll") || key == QLatin1String("Crop")) {
            a->setCheckable(true);
            group->addAction(a);
        } else if (key == QLatin1String("FitMode")) {
            a->setCheckable(true);
        }
        connect(a, &QAction::triggered, this, [this, key] { emit ButtonClick(key); });
        positions_.push_back(a);
    }
    // Scroll starts checked, which leaves Crop unchecked through the group.
    button(QStringLiteral("Scroll"))->setChecked(true);
}

QAction *QuickToolbar::button(int position) const
{
    if (position < 1 || position > int(positions_.size()))
        return nullptr;
    return positions_[size_t(position - 1)];
}

QAction *QuickToolbar::button(const QString &key) const
{
    for (QAction *a : positions_)
        if (!a->isSeparator() && a->objectName().compare(key, Qt::CaseInsensitive) == 0)
            return a;
    return nullptr;
}

void QuickToolbar::UpdateCommandState(bool TrueColor, bool HasPicture)
{
    // The separators at 23 and 27 are enabled along with the buttons. button() returns null past
    // the last position, so the table must keep at least 29 positions.
    for (int pos = 20; pos <= 29; ++pos)
        button(pos)->setEnabled(TrueColor);
    for (const char *key : {"Save", "Print", "Resize", "Orientation"})
        button(QString::fromLatin1(key))->setEnabled(HasPicture);
}

void QuickToolbar::setPressed(const QString &key, bool pressed)
{
    // An unknown key is ignored. setChecked does not emit triggered, so no ButtonClick follows.
    if (QAction *a = button(key))
        a->setChecked(pressed);
}
