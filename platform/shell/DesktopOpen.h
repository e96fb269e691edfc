#pragma once
#include <QString>
#include <functional>

// Opening a document with the user's desktop program (a web page in the
// browser). Tests replace the opener so nothing is started.
namespace shell {

// Opens an existing local file; false when it could not be handed over.
bool openDocument(const QString &path);

// Replaces the opener; an empty function restores the desktop's.
void setDocumentOpener(std::function<bool(const QString &)> opener);

} // namespace shell
