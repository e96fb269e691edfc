#pragma once
#include <QString>

class QWidget;

// The folder chooser with a start folder kept for the run of the program.
namespace mBrowseFolder {

// Shows the chooser; returns the chosen folder or an empty string. A start
// folder longer than one character is used as given; otherwise the folder
// chosen last in this run, or the program folder the first time.
QString BrowseForFolder(QWidget *Owner, const QString &Title, const QString &StartFolder);

// The folder the next chooser opens at when given none (for tests).
QString startFolder();
void resetStartFolder();

} // namespace mBrowseFolder
