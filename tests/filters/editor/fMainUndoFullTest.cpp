// Undo in the editor when its temporary folder fills up.
#include "tests/filters/editor/EditorFixtures.h"
#include "filters/editor/fMain.h"

#include "platform/clipboard/Clipboard.h"
#include "platform/gdi/Gdi.h"

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>

namespace {

using namespace editortest;

// A temporary folder that fills up: a 3 MB tmpfs where one can be mounted
// (root), which holds three snapshots of a 640 x 480 picture; elsewhere a
// file-size limit, set by fillUp(), that no snapshot fits under. roomAgain()
// takes back what fillUp() did.
struct FillingFolder {
    QTemporaryDir dir;
    bool mounted = false;
    bool limited = false;
    rlimit oldLimit{};
    void (*oldHandler)(int) = nullptr;

    FillingFolder()
    {
        mounted = ::mount("tmpfs", QFile::encodeName(dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                          "size=3m,mode=0700") == 0;
    }
    ~FillingFolder()
    {
        roomAgain();
        if (mounted)
            ::umount2(QFile::encodeName(dir.path()).constData(), MNT_DETACH);
    }
    // No room from now on: the tmpfs filled by a file of its own.
    void fillUp()
    {
        if (mounted) {
            QFile filler(dir.filePath("filler"));
            const QByteArray block(65536, 'x');
            if (filler.open(QIODevice::WriteOnly))
                while (filler.write(block) == block.size() && filler.flush()) {
                }
            return;
        }
        if (limited)
            return;
        getrlimit(RLIMIT_FSIZE, &oldLimit);
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{100000, oldLimit.rlim_max};
        limited = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    void roomAgain()
    {
        QFile::remove(dir.filePath("filler"));
        if (!limited)
            return;
        setrlimit(RLIMIT_FSIZE, &oldLimit);
        std::signal(SIGXFSZ, oldHandler);
        limited = false;
    }
};

struct FullEditor {
    Editor e;
    FillingFolder full;
    bool tmpSet;
    fMain w;
    FullEditor()
        : e(makeBmp(640, 480, 24, {}, [](int x, int y) { return bgr(x % 256, y % 256, (x * y / 7) % 256); }), ""),
          tmpSet(qputenv("TMP", QFile::encodeName(full.dir.path()))), w()
    {
        w.Load();
    }
    QImage shown() { return gdi::toImage(w.canvas().DIB.hDIB()); }
    // The boxes shown so far about the undo history.
    int undoBoxes()
    {
        QCoreApplication::processEvents();
        int n = 0;
        for (const QString &p : e.responder->prompts)
            n += p.startsWith("This change cannot be kept for Undo") && p.contains(full.dir.path());
        return n;
    }
};

// Five filters on a 640 x 480 picture with room for three snapshots: the
// user is told once, at the third filter; Undo and Redo then walk the
// pictures that were kept, in order; a change after Undo is kept again.
TEST(fMainUndo, FullTemporaryFolderIsToldOnceAndTheHistoryStaysInOrder)
{
    FullEditor t;
    std::vector<QImage> pictures{t.shown()}; // the opened one, then each filter's
    const std::vector<std::pair<void (fMain::*)(int16_t &), int16_t>> filters = {
        {&fMain::mnuColorFilters, 1}, // Negative
        {&fMain::mnuDefinitions, 0},  // Blur
        {&fMain::mnuEdgesz, 1},       // Emboss
        {&fMain::mnuColorFilters, 1}, // Negative
        {&fMain::mnuDefinitions, 5},  // Pixelize
    };
    for (size_t i = 0; i < filters.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "filter " << i + 1);
        // Three snapshots fill the tmpfs by themselves.
        if (i == 2 && !t.full.mounted)
            t.full.fillUp();
        int16_t index = filters[i].second;
        (t.w.*filters[i].first)(index);
        pictures.push_back(t.shown());
        EXPECT_EQ(t.w.undoFiles().shownKept(), i < 2);
        EXPECT_EQ(t.undoBoxes(), i < 2 ? 0 : 1);
        EXPECT_TRUE(t.w.QuickUndo->isEnabled());
        EXPECT_FALSE(t.w.QuickRedo->isEnabled());
    }
    for (size_t i = 1; i < pictures.size(); ++i)
        ASSERT_NE(pictures[i], pictures[i - 1]) << "filter " << i << " changed nothing";
    EXPECT_FALSE(t.w.pictureSaved());
    if (t.full.mounted) {
        EXPECT_EQ(t.e.responder->prompts.filter("(the folder is full)").size(), 1)
            << t.e.responder->prompts.join('\n').toStdString();
    }

    // Back: the second filter's picture, the first's, the opened one.
    std::vector<QImage> walk;
    while (t.w.QuickUndo->isEnabled()) {
        t.w.Undo();
        walk.push_back(t.shown());
        ASSERT_LE(walk.size(), 3u);
    }
    EXPECT_EQ(walk, (std::vector<QImage>{pictures[2], pictures[1], pictures[0]}));
    walk.clear();
    while (t.w.QuickRedo->isEnabled()) {
        t.w.Redo();
        walk.push_back(t.shown());
        ASSERT_LE(walk.size(), 2u);
    }
    EXPECT_EQ(walk, (std::vector<QImage>{pictures[1], pictures[2]}));

    // Two steps back and a new change: the redo tail goes, and the change
    // is kept again.
    t.w.Undo();
    t.w.Undo();
    t.full.roomAgain();
    int16_t negative = 1;
    t.w.mnuColorFilters(negative);
    EXPECT_TRUE(t.w.undoFiles().shownKept());
    EXPECT_EQ(t.undoBoxes(), 1);
    t.w.Undo();
    EXPECT_EQ(t.shown(), pictures[0]);
    EXPECT_FALSE(t.w.QuickUndo->isEnabled());
}

// A change that could not be kept is still a change: Paste asks before it
// replaces the picture.
TEST(fMainUndo, PasteAsksAfterAChangeThatWasNotKept)
{
    FullEditor t;
    t.full.fillUp();
    int16_t negative = 1;
    t.w.mnuColorFilters(negative);
    ASSERT_FALSE(t.w.undoFiles().shownKept());
    EXPECT_EQ(t.undoBoxes(), 1);
    const QImage mine = t.shown();
    QImage other(10, 7, QImage::Format_RGB32);
    other.fill(QColor(10, 200, 30));
    ASSERT_TRUE(clipboard::setImage(other));
    t.e.responder->msgBoxAnswers = {forms::vbCancel};
    int16_t paste = 4;
    t.w.mnuEdits(paste);
    EXPECT_EQ(t.e.responder->prompts.last(), "Save changes before Paste ?");
    EXPECT_EQ(t.shown(), mine);
}

} // namespace
