#pragma once
#include <QImage>
#include <QString>

// Icons of the picture file types, drawn here so every run gets the same
// pixels: a page with a folded corner, a band in the type's colour and a
// small landscape. An empty or unknown type gives the quick viewer's icon.
namespace TypeIcons {

QImage icon(const QString &type, int size = 32);

} // namespace TypeIcons
