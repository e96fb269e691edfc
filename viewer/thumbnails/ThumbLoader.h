#pragma once
#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// What the page build shows for one file: its picture (or a placeholder
// icon) at the size it takes in its cell. The files are decoded on reader
// threads shared by the program and handed back to the interface thread,
// which never waits for them.
namespace thumbs {

// Largest "jpg" or "gif" file that is decoded; larger ones show bigimage.ico.
constexpr qint64 kBigFileBytes = 1'048'576;
// Other formats show bigimage.ico when both sides exceed this.
constexpr int kBigSide = 2000;

// A picture of w x h shrunk into (maxW - margin) x (maxH - margin), its
// proportions kept, never enlarged; changed sides round half to even.
QSize fitInBox(int maxW, int maxH, int w, int h, int margin);

// The placeholder icon (a name under Images/) the extension always shows,
// or an empty text when the file itself is to be read.
QString placeholderIcon(const QString &extension);

struct Thumb {
    // Size of the picture as loaded (the work surface's size); 0 x 0 when
    // nothing could be loaded, not even a placeholder.
    int width = 0, height = 0;
    // The picture shrunk to fit the cell (premultiplied ARGB).
    QImage picture;
    // The file could not be read and shows the "unreadable" placeholder.
    bool unreadable = false;
};

// The folder the placeholder icons are read from (the shipped Images/).
QString iconFolder();

// Loads one file for a cell of cellW x cellH less margin; placeholders come
// from iconFolder.
Thumb loadThumb(const QString &fullPath, int cellW, int cellH, int margin, const QString &icons);

// Reads the thumbnails one list wants, a few ahead of the one it waits for,
// on the program's reader threads (one a core, started at the first files
// wanted and kept until stopReaders()). The list names each file by
// a key of its own choosing (a file renamed keeps its key, so nothing is
// read again) and takes each thumbnail once it is there; `arrived` is called
// on a reader thread when one came in that the list has not yet been told
// of. Without reader threads the list reads with readOneHere(). Going out of
// scope never waits: a file being read is dropped when it is done.
class ThumbLoader {
public:
    struct Job {
        QString key, path;
    };
    ThumbLoader(int cellW, int cellH, int margin, std::function<void()> arrived);
    ~ThumbLoader();
    ThumbLoader(const ThumbLoader &) = delete;
    ThumbLoader &operator=(const ThumbLoader &) = delete;

    int cellWidth() const { return cellW_; }
    int cellHeight() const { return cellH_; }
    int margin() const { return margin_; }

    // The files the list waits for, first the one it wants first. What was
    // read for a key no longer wanted is dropped.
    void want(std::vector<Job> ordered);
    // The thumbnail of a wanted key once it is read (it is then no longer
    // wanted); nothing while it is not.
    std::optional<Thumb> take(const QString &key);
    // True when reader threads serve the loader; else the list calls
    // readOneHere() and lets events run between the calls.
    bool hasReaders() const;
    // Reads the first wanted file nobody reads, here; false when there is none.
    bool readOneHere();

    // Tests: counts each file read, by its path, while on (set anew);
    // while held, no reader starts a file.
    static void countReads(bool on);
    static int reads(const QString &path);
    static void holdReads(bool held);
    // At the program's end, before its statics go (it also runs as the
    // application object goes; decodes given up stop the readers alike, as
    // a termination signal arrives): no reader starts a file again, the files
    // being read are given up where the reading allows (the file's bytes, a
    // JPEG's decode), and the readers are joined once all have returned
    // within ms (without a bound when ms < 0; 0 only asks them to stop).
    // False when one still reads then: it is in a decode that cannot be left
    // early.
    static bool stopReaders(int ms);

    struct State;

private:
    int cellW_, cellH_, margin_;
    std::shared_ptr<State> state_;
};

} // namespace thumbs
