#pragma once
#include <QString>
#include <cstdint>
#include <functional>

// The editor's undo history: up to 25 numbered snapshot files of one editor
// window in a temporary folder, named b<SessionID>_<nnn>.dat. The pictures
// are written and read by the caller; this class keeps the names and the
// positions.
class UndoFiles {
public:
    static constexpr int kMaxSnapshots = 25;

    // Writes one picture to the file named; false when it could not.
    using Writer = std::function<bool(const QString &fileName)>;
    // Loads and shows the picture of the file named; false when it could not.
    using Loader = std::function<bool(const QString &fileName)>;

    // The folder of the snapshots: $TMP, else $TEMP, else the system's
    // temporary folder.
    static QString defaultTempPath();
    // A number unique to this window among the running editors.
    static int32_t newSessionID();
    // Removes the snapshots in `folder` left by editors whose process no
    // longer runs (killed ones), of this user only; returns how many.
    static int removeLeftovers(const QString &folder);

    void setTempPath(const QString &path) { TempPath = path; }
    void setSessionID(int32_t id) { SessionID = id; }
    const QString &tempPath() const { return TempPath; }
    int32_t sessionID() const { return SessionID; }

    // The file of snapshot n (0 to 25).
    QString fileName(int n) const;

    // Writes the next snapshot; a change drops the redo tail first. A
    // snapshot that cannot be written returns false and leaves the shown
    // picture out of the history: Undo then goes back to the last snapshot
    // kept, and nothing can be redone. lastError() says why.
    bool save(const Writer &write);
    // Shows the previous or next snapshot; a snapshot that cannot be loaded
    // leaves the picture and the positions as they were.
    bool undo(const Loader &load);
    bool redo(const Loader &load);
    // Deletes every snapshot of this session; positions back to 0.
    void clear();

    bool canUndo() const { return ShownKept ? UndoPos > 1 : UndoPos >= 1; }
    bool canRedo() const { return UndoPos < UndoMax; }
    int32_t undoPos() const { return UndoPos; }
    int32_t undoMax() const { return UndoMax; }
    // False while the shown picture's snapshot could not be written.
    bool shownKept() const { return ShownKept; }
    // The shown picture differs from the first one saved since clear() (the
    // opened picture), whether or not their snapshots could be kept.
    bool changed() const { return !ShownIsFirst; }
    // Why the last snapshot could not be written.
    const QString &lastError() const { return LastError; }

private:
    void shift();

    QString TempPath;
    int32_t SessionID = 0;
    int32_t UndoPos = 0;
    int32_t UndoMax = 0;
    // The shown picture is snapshot UndoPos - 1.
    bool ShownKept = true;
    // Whether a picture was saved since clear(), the snapshot of the first
    // one (-1 when it was not kept, or went out of the ring), and whether it
    // is the one shown.
    bool Started = false;
    int32_t FirstAt = -1;
    bool ShownIsFirst = true;
    QString LastError;
};
