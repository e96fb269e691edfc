#pragma once
#include "platform/threads/Thread.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// What the page build shows for one file: its picture (or a placeholder
// icon) at the size it takes in its cell. The files of a build are decoded
// ahead, on the machine's cores, while the build draws them in list order.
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

// Loads the thumbnails of a list of files ahead of the build, a few at a
// time, on reader threads of its own (one per core); take(i) returns file
// i's once it is ready. Without threads the constructor reads the first few
// and take() the rest. Going out of scope drops what was not taken and waits
// for the files being read.
class ThumbLoader {
public:
    ThumbLoader(const QStringList &fullPaths, int cellW, int cellH, int margin);
    ~ThumbLoader();
    ThumbLoader(const ThumbLoader &) = delete;
    ThumbLoader &operator=(const ThumbLoader &) = delete;

    Thumb take(int index);

private:
    struct State;
    static void read(State &st);
    std::shared_ptr<State> state_;
    std::vector<threads::Thread> readers_;
};

} // namespace thumbs
