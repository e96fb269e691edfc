// The cells follow their folder's files as they change on disk, and the
// list's size: only new and rewritten files are read again.
#include "tests/viewer/thumbnails/ThumbFixture.h"
#include "viewer/thumbnails/ThumbLoader.h"
#include "platform/forms/SystemColors.h"

#include <QDateTime>
#include <QMap>
#include <QScrollBar>
#include <functional>

namespace {

// File i's colour: each file of a folder shows its own.
QColor colourOf(int i)
{
    return QColor::fromHsv((i * 29) % 360, 255, 230);
}

struct Shown {
    QStringList names;   // the files with a cell drawn, in order
    QList<QRgb> colours; // the middle of each of those cells
    QStringList marked;  // the files whose cell carries the box
    bool operator==(const Shown &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Shown &s)
{
    os << "cells [" << s.names.join(u' ').toStdString() << "] colours [";
    for (QRgb c : s.colours)
        os << QColor(c).name().toStdString() << ' ';
    return os << "] marked [" << s.marked.join(u' ').toStdString() << "]";
}

class ThumbChanges : public ThumbFixture {
protected:
    static constexpr QRgb kBox = qRgb(0, 0xFF, 0);

    void SetUp() override
    {
        ThumbFixture::SetUp();
        // 4 cells a page.
        list->setThumbnailExtraWidth(5);
        list->setThumbnailExtraHeight(5);
        list->setThumbNailSelectColor(forms::RGB(0, 0xFF, 0));
        list->setThumbNailBorderColor(forms::RGB(0, 0, 0xFF));
        thumbs::ThumbLoader::countReads(true);
    }
    void TearDown() override
    {
        thumbs::ThumbLoader::holdReads(false);
        thumbs::ThumbLoader::countReads(false);
        ThumbFixture::TearDown();
    }

    Shown shownNow() const
    {
        Shown s;
        for (int i = 0; i < list->CellTable.size(); ++i) {
            const auto &c = list->CellTable[i];
            if (!c.drawn)
                continue;
            const QImage &page = list->ThumbPage_[c.page]->surface();
            s.names << QFileInfo(c.path).fileName();
            s.colours << page.pixel((c.left + c.right) / 2, (c.top + c.bottom) / 2);
            if (page.pixel(c.left - 1, c.top - 1) == kBox)
                s.marked << QFileInfo(c.path).fileName();
        }
        return s;
    }
    // The page whose top the view shows.
    int pageInView() const
    {
        const int stride = list->PageGap + list->PageHeight;
        return list->V_Scroll->isHidden() ? 0 : (list->V_Scroll->value() + stride / 2) / stride;
    }
};

} // namespace

// Each change of a folder of twelve, taken in while the build still waits
// for its files and after it ended: the cells, their pictures, the page the
// user looks at, the mark, and which files were read.
TEST_F(ThumbChanges, EachChangeReadsOnlyWhatIsNew)
{
    struct Case {
        const char *what;
        // Changes the folder d; returns the files and colours it holds after.
        std::function<void(const QString &d, QMap<QString, QColor> &files)> change;
        QStringList readAgain; // after the build: the files read for the change
        int changes = 1;       // times the change is made and taken in
    };
    const Case cases[] = {
        {"a file joins",
         [](const QString &d, QMap<QString, QColor> &files) {
             files["p05b.png"] = Qt::black;
             QImage img(8, 8, QImage::Format_RGB32);
             img.fill(Qt::black);
             img.save(d + "/p05b.png");
         },
         {"p05b.png"}},
        {"a file leaves",
         [](const QString &d, QMap<QString, QColor> &files) {
             files.remove("p02.png");
             QFile::remove(d + "/p02.png");
         },
         {}},
        {"a file is renamed",
         [](const QString &d, QMap<QString, QColor> &files) {
             files["q.png"] = files.take("p03.png");
             QFile::rename(d + "/p03.png", d + "/q.png");
         },
         {}},
        {"a file is written again in place",
         [](const QString &d, QMap<QString, QColor> &files) {
             files["p04.png"] = Qt::white;
             QImage img(8, 8, QImage::Format_RGB32);
             img.fill(Qt::white);
             QFile f(d + "/p04.png");
             f.open(QIODevice::WriteOnly); // the same file, cut and written
             img.save(&f, "PNG");
         },
         {"p04.png"}},
        {"a file is touched again and again",
         [](const QString &d, QMap<QString, QColor> &) {
             static int t = 0;
             QFile f(d + "/p07.png");
             f.open(QIODevice::ReadWrite);
             f.setFileTime(QDateTime::currentDateTime().addSecs(++t), QFileDevice::FileModificationTime);
         },
         {"p07.png", "p07.png", "p07.png"}, 3},
        {"the folder goes",
         [](const QString &d, QMap<QString, QColor> &files) {
             files.clear();
             QDir(d).removeRecursively();
         },
         {}},
    };
    int folderNo = 0;
    for (const Case &c : cases) {
        for (const bool during : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (during ? ", while the build waits" : ", after the build"));
            const QString d = folder() + QStringLiteral("/f%1").arg(++folderNo);
            QDir().mkpath(d);
            QMap<QString, QColor> files;
            for (int i = 0; i < 12; ++i) {
                const QString name = QStringLiteral("p%1.png").arg(i, 2, 10, QChar(u'0'));
                files[name] = colourOf(i);
                QImage img(8, 8, QImage::Format_RGB32);
                img.fill(colourOf(i));
                ASSERT_TRUE(img.save(d + u'/' + name));
            }
            list->MarkFile(d + "/p01.png");
            list->setpath(d);
            thumbs::ThumbLoader::countReads(true);
            if (during) {
                thumbs::ThumbLoader::holdReads(true);
                list->Makegallery();
                ASSERT_TRUE(list->Loading);
            } else {
                build();
                ASSERT_EQ(list->ThumbPage_.size(), 3);
                // The user looks at the last page.
                list->V_Scroll->setValue(list->V_Scroll->maximum());
                ASSERT_EQ(pageInView(), 2);
                thumbs::ThumbLoader::countReads(true);
            }
            for (int n = 0; n < c.changes; ++n) {
                c.change(d, files);
                list->FolderChanged();
                if (!during)
                    waitBuilt(); // each change read before the next
            }
            thumbs::ThumbLoader::holdReads(false);
            waitBuilt();

            Shown want;
            for (auto it = files.cbegin(); it != files.cend(); ++it) {
                want.names << it.key();
                want.colours << it.value().rgb();
            }
            if (files.contains("p01.png"))
                want.marked << "p01.png";
            EXPECT_EQ(shownNow(), want);
            EXPECT_EQ(list->File1, want.names);
            // The page the user looked at stays in view.
            EXPECT_EQ(pageInView(), during || files.isEmpty() ? 0 : 2);
            // Read: during the build every file once; after it, only what
            // the change made new.
            for (const QString &name : QDir(d).entryList({"*.png"}, QDir::Files)) {
                const int expected = during ? 1 : int(c.readAgain.count(name));
                EXPECT_EQ(thumbs::ThumbLoader::reads(d + u'/' + name), expected) << name.toStdString();
            }
            for (const char *gone : {"p02.png", "p03.png"})
                if (!files.contains(gone))
                    EXPECT_EQ(thumbs::ThumbLoader::reads(d + u'/' + gone), 0) << gone;
        }
    }
}

// The columns follow the list's size, larger and smaller; no file is read
// again, every cell keeps its picture and the mark.
TEST_F(ThumbChanges, TheColumnsFollowTheSize)
{
    for (int i = 0; i < 12; ++i) {
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(colourOf(i));
        ASSERT_TRUE(img.save(pic(QStringLiteral("p%1.png").arg(i, 2, 10, QChar(u'0')))));
    }
    list->MarkFile(pic("p05.png"));
    list->setpath(folder());
    build();
    ASSERT_EQ(list->CellColumns, 4);
    const Shown before = shownNow();
    ASSERT_EQ(before.names.size(), 12);
    thumbs::ThumbLoader::countReads(true);
    const struct {
        int width, columns, pages;
    } sizes[] = {{800 + ThumbNailList::kScrollWidth, 10, 2}, {250 + ThumbNailList::kScrollWidth, 3, 4},
                 {400 + ThumbNailList::kScrollWidth, 4, 3}};
    for (const auto &s : sizes) {
        list->resize(s.width, 150);
        EXPECT_TRUE(testsupport::waitFor([&] { return list->CellColumns == s.columns && !list->Loading; }))
            << s.width << ": " << list->CellColumns << " columns";
        EXPECT_EQ(list->ThumbPage_.size(), s.pages) << s.width;
        EXPECT_EQ(shownNow(), before) << s.width;
        EXPECT_EQ(list->ThumbPage_[0]->width(), s.width - ThumbNailList::kScrollWidth - 10);
    }
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(thumbs::ThumbLoader::reads(pic(QStringLiteral("p%1.png").arg(i, 2, 10, QChar(u'0')))), 0) << i;
}
