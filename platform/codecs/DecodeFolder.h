#pragma once
#include <QString>

// The folders the decodes through Magick++ put their temporary files in.
// Each process has one under the temporary folder,
// `vistrel-decode-<pid>-XXXXXX`, holding a file `lock` that the process
// keeps locked (flock) while it lives: a folder whose lock can be taken
// belongs to a process that has ended, in whatever PID namespace it ran.
// Each decode makes a folder of its own inside.
namespace codecs {

// The process's decode folder, made again whenever it is missing (a temp
// cleaner or a user removed it, or only its lock file). Empty when none can
// be made. Each program sweeps (below) at its start, on a thread of its own;
// a decode before the application object is made sweeps first itself.
QString decodeFolder();

// Removes the process's decode folder now, as the process's end does, for a
// program that ends without its static destructors.
void removeDecodeFolder();

// Removes from `temp` the decode folders of processes that have ended:
// those whose lock can be taken, and those without a lock file (an earlier
// version's) whose process id names no process here. Never a folder of
// another user's, nor one reached through a symbolic link; inside a folder,
// only what the user owns.
void removeEndedDecodeFolders(const QString &temp);

} // namespace codecs
