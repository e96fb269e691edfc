#pragma once
#include <QString>

// Text helpers for paths.
namespace shell {

// The text after the last separator, or the whole text when there is none.
QString FileNameOfPath(const QString &path);
// The folder part: everything up to and including the last separator
// (empty when there is none).
QString FolderOfPath(const QString &path);

} // namespace shell
