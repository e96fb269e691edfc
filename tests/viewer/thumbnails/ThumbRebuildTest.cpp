#include "tests/viewer/thumbnails/ThumbFixture.h"

#include <QPainter>

namespace {

// What each cell of the first page shows.
std::vector<QImage> cellPictures(const ThumbNailList &list)
{
    const QImage page = list.ThumbPage_[0]->grab().toImage();
    std::vector<QImage> cells;
    for (int i = 0; i < list.CellTable.size(); ++i) {
        const auto &c = list.CellTable[i];
        if (c.drawn)
            cells.push_back(page.copy(QRect(QPoint(c.left, c.top), QPoint(c.right, c.bottom))));
    }
    return cells;
}

} // namespace

// The files of a build are read on other threads: every rebuild of the same
// folder shows the same cells.
TEST_F(ThumbFixture, TenRebuildsGiveIdenticalCells)
{
    QImage large(6000, 4000, QImage::Format_RGB32);
    {
        QPainter p(&large);
        QLinearGradient g(0, 0, 6000, 4000);
        g.setColorAt(0, Qt::yellow);
        g.setColorAt(1, Qt::darkGreen);
        p.fillRect(large.rect(), g);
    }
    ASSERT_TRUE(large.save(pic(QStringLiteral("a-large.jpg")), "JPEG", 50));
    writeBytes(QStringLiteral("b-moving.gif"), testsupport::animatedGif({40, 30}, {Qt::red, Qt::blue}, 10));
    QImage mono(33, 17, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.fill(1);
    for (int x = 0; x < 33; x += 2)
        mono.setPixel(x, x / 2, 0);
    ASSERT_TRUE(mono.save(pic(QStringLiteral("c-mono.bmp")), "BMP"));

    list->setpath(folder());
    build();
    const std::vector<QImage> first = cellPictures(*list);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(list->UnreadableFiles, 0);
    for (int round = 1; round < 10; ++round) {
        build();
        const std::vector<QImage> again = cellPictures(*list);
        ASSERT_EQ(again.size(), first.size()) << round;
        for (size_t i = 0; i < first.size(); ++i)
            EXPECT_EQ(again[i], first[i]) << "build " << round << ", cell " << i;
    }
}

// A folder chosen while the strip is collapsed: the pages come once the
// strip is shown.
TEST_F(ThumbFixture, ACollapsedStripBuildsItsPagesWhenShown)
{
    writeSolid(QStringLiteral("a.png"), 40, 30, Qt::red);
    writeSolid(QStringLiteral("b.png"), 40, 30, Qt::blue);
    list->resize(400 + ThumbNailList::kScrollWidth, 0);
    list->setpath(folder());
    build();
    EXPECT_TRUE(cellPictures(*list).empty());
    list->resize(400 + ThumbNailList::kScrollWidth, 150);
    // Built from the event loop once the resize is over.
    EXPECT_TRUE(testsupport::waitFor([&] { return cellPictures(*list).size() == 2u; }, 10000))
        << cellPictures(*list).size() << " cells";
}

// A strip lower than a row of cells, or narrower than a column, holds one,
// cut by its page: the cells show at once, as they do in a strip pulled that
// small after they were drawn.
TEST_F(ThumbFixture, AStripSmallerThanACellShowsItCut)
{
    writeSolid(QStringLiteral("a.png"), 40, 30, Qt::red);
    writeSolid(QStringLiteral("b.png"), 40, 30, Qt::red);
    struct Case {
        const char *what;
        QSize viewport;
        int perPage;
    } cases[] = {
        {"lower than a row", {400, 40}, 5},      // page 390 x 20
        {"narrower than a column", {40, 150}, 1}, // page 30 x 130
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        list->resize(c.viewport.width() + ThumbNailList::kScrollWidth, c.viewport.height());
        list->setpath(folder());
        build();
        EXPECT_EQ(list->CellsPerPage, c.perPage);
        ASSERT_TRUE(list->CellTable.value(0).drawn);
        EXPECT_TRUE(list->CellTable.value(1).drawn);
        // The middle of what the page shows of the first cell is its picture.
        const auto &cell = list->CellTable[0];
        const QRect seen = QRect(QPoint(cell.left, cell.top), QPoint(cell.right, cell.bottom)) & list->ThumbPage_[0]->rect();
        ASSERT_FALSE(seen.isEmpty());
        EXPECT_EQ(QColor(shown(0, seen.center().x(), seen.center().y())), QColor(Qt::red));
    }
}
