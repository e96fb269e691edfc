/*
 * Walks a window's widget tree depth first and adds one line per fault to a shared list: a visible
 * child with no area, one reaching past its parent's rectangle, a label or button smaller than its
 * minimumSizeHint, or two visible siblings whose geometries intersect. Windows, hidden widgets and
 * those skip accepts are left out along with their children, because check only recurses into
 * widgets it kept.
 */
#include "tests/support/LayoutCheck.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

namespace testsupport {
namespace {

QString describe(const QWidget &w)
{
    const QString name = w.objectName().isEmpty() ? QStringLiteral("(unnamed)") : w.objectName();
    const QRect g = w.geometry();
    return QStringLiteral("%1 %2 at %3,%4 %5x%6")
        .arg(QString::fromLatin1(w.metaObject()->className()), name)
        .arg(g.x())
        .arg(g.y())
        .arg(g.width())
        .arg(g.height());
}

void check(const QWidget &parent, const std::function<bool(const QWidget &)> &skip, QStringList &faults)
{
    QList<const QWidget *> shown;
    for (const QObject *o : parent.children()) {
        const auto *w = qobject_cast<const QWidget *>(o);
        if (!w || w->isWindow() || !w->isVisible() || (skip && skip(*w)))
            continue;
        shown << w;
        // The geometry is in the parent's coordinates, so it is held against parent.rect(), whose
        // corner is 0,0.
        const QRect g = w->geometry();
        if (g.isEmpty())
            faults << describe(*w) + QStringLiteral(": no area");
        else if (!parent.rect().contains(g))
            faults << describe(*w) + QStringLiteral(": outside ") + describe(parent);
        const bool text = qobject_cast<const QLabel *>(w) || qobject_cast<const QAbstractButton *>(w);
        const QSize need = w->minimumSizeHint();
        // An invalid hint (no minimum given) asks for nothing.
        if (text && need.isValid() && (g.width() < need.width() || g.height() < need.height()))
            faults << describe(*w) + QStringLiteral(": its text needs %1x%2").arg(need.width()).arg(need.height());
        check(*w, skip, faults);
    }
    // Each pair of kept siblings is compared once (j starts past i): four siblings make six
    // comparisons.
    for (int i = 0; i < shown.size(); ++i)
        for (int j = i + 1; j < shown.size(); ++j)
            if (shown[i]->geometry().intersects(shown[j]->geometry()))
                faults << describe(*shown[i]) + QStringLiteral(" overlaps ") + describe(*shown[j]);
}

} // namespace

QStringList layoutFaults(const QWidget &window, const std::function<bool(const QWidget &)> &skip)
{
    QStringList faults;
    check(window, skip, faults);
    return faults;
}

} // namespace testsupport
