// The box on the thumbnail of the file the host shows.
#include "tests/viewer/thumbnails/ThumbFixture.h"
#include "platform/forms/SystemColors.h"

#include <QScrollBar>

namespace {

// The rows whose cells carry the box colour.
QList<int> boxed(const ThumbNailList &list, QRgb box)
{
    QList<int> rows;
    for (int i = 0; i < list.File1.size(); ++i) {
        const auto &c = list.CellTable.value(i);
        if (c.drawn && list.ThumbPage_[c.page]->surface().pixel(c.left - 1, c.top - 1) == box)
            rows << i;
    }
    return rows;
}

} // namespace

// Nine files on three pages: the box goes to the file marked, before or
// after the build, with its page scrolled into view; a file the strip does
// not hold leaves no box.
TEST_F(ThumbFixture, TheMarkedFileCarriesTheBoxInView)
{
    list->setThumbnailExtraWidth(5);
    list->setThumbnailExtraHeight(5);
    list->setThumbNailSelectColor(forms::RGB(0, 0xFF, 0));
    for (int i = 0; i < 9; ++i)
        writeSolid(QStringLiteral("p%1.png").arg(i), 8, 8, Qt::red);
    const QRgb box = qRgb(0, 0xFF, 0);
    // Marked first: the build draws the box when it reaches the cell.
    list->MarkFile(pic("p8.png"));
    list->setpath(folder());
    build();
    ASSERT_EQ(list->CellTable.value(8).page, 2);
    EXPECT_EQ(boxed(*list, box), QList<int>{8});
    const auto inView = [&](int page) {
        const int top = list->ThumbPage_[page]->y(), v = list->V_Scroll->value();
        return top >= v && top + list->ThumbPage_[page]->height() <= v + list->ThumbOuterFrame->height();
    };
    EXPECT_TRUE(inView(2)) << "scrolled to " << list->V_Scroll->value();

    struct Case {
        QString file;
        QList<int> rows;
        int page;
    } cases[] = {{pic("p0.png"), {0}, 0}, {pic("p5.png"), {5}, 1}, {QStringLiteral("/elsewhere/p4.png"), {}, 1},
                 {QString(), {}, 1}};
    for (const Case &c : cases) {
        list->MarkFile(c.file);
        EXPECT_EQ(boxed(*list, box), c.rows) << c.file.toStdString();
        EXPECT_TRUE(inView(c.page)) << c.file.toStdString();
    }
}
