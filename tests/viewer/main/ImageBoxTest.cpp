#include "viewer/main/ImageBox.h"
#include "viewer/main/MainMenus.h"
#include "viewer/thumbnails/ThumbNailList.h"
#include "tests/viewer/main/ViewerMainFixture.h"
#include "controls/chameleonButton.h"
#include "platform/forms/FileListBox.h"
#include "controls/qrxPicViewer.h"

#include <QAction>
#include <QImage>

namespace {

class ImageBoxTest : public ViewerMainTest {
protected:
    QString pics() const { return folder.root() + QStringLiteral("/pics"); }
    QString picture(const QString &name, QColor colour)
    {
        QImage img(24, 16, QImage::Format_RGB32);
        img.fill(colour);
        const QString path = pics() + u'/' + name;
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(img.save(path));
        return path;
    }
    QString basket(const QString &name = QString()) const
    {
        return folder.file(QStringLiteral("basket")) + (name.isEmpty() ? QString() : u'/' + name);
    }
    QString trash(const QString &name) const
    {
        return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files/") + name;
    }
    static ThumbNailList *strip(const TwipBox &box) { return static_cast<ThumbNailList *>(box.widget()); }
    // Which strip shows, and the two "Image Box" ticks.
    std::tuple<bool, bool, bool, bool> state(const Form1 &f) const
    {
        return {!f.ThumBottom.widget()->isHidden(), !f.ThumBasket.widget()->isHidden(),
                f.Menus->item(QStringLiteral("optTools"), 7)->isChecked(),
                f.Menus->item(QStringLiteral("optBottomMenu"), 1)->isChecked()};
    }
    void SetUp() override
    {
        // The home trash serves files on the home's file system.
        oldHome_ = qgetenv("HOME");
        qputenv("HOME", folder.root().toUtf8());
    }
    void TearDown() override
    {
        ViewerMainTest::TearDown();
        qputenv("HOME", oldHome_);
    }

private:
    QByteArray oldHome_;
};

// The shown file goes into the basket, which the strip switch then shows;
// a basket thumbnail's click arms the delete button, which moves the file
// to the trash once the user says Yes.
TEST_F(ImageBoxTest, AddShowAndDeleteFromTheBasket)
{
    ProbeForm &f = start({{"ass", "1"}});
    const QString a = picture(QStringLiteral("a.png"), Qt::red);
    f.Xiala->setEditText(a);
    ImageBox &box = f.imageBox();

    // The copy makes the basket and leaves the folder strip shown.
    f.Menus->run(QStringLiteral("CmdRight"), 13);
    EXPECT_EQ(testsupport::fileBytes(basket(QStringLiteral("a.png"))), testsupport::fileBytes(a));
    EXPECT_TRUE(box.BasketShowing);
    EXPECT_EQ(strip(f.ThumBasket)->path(), basket());
    EXPECT_EQ(strip(f.ThumBasket)->File1, QStringList{QStringLiteral("a.png")});
    EXPECT_EQ(state(f), std::make_tuple(true, false, false, false));
    // The next switch shows the folder strip (as it is), the one after the basket.
    f.Menus->run(QStringLiteral("optTools"), 7);
    EXPECT_FALSE(box.BasketShowing);
    EXPECT_EQ(state(f), std::make_tuple(true, false, false, false));
    f.Menus->run(QStringLiteral("optBottomMenu"), 1);
    EXPECT_TRUE(box.BasketShowing);
    EXPECT_EQ(state(f), std::make_tuple(false, true, true, true));
    EXPECT_FALSE(f.Thumbasket_Menu.widget()->isHidden());

    // Adding a name the basket holds asks first; No keeps the basket's copy.
    const QString other = picture(QStringLiteral("sub/a.png"), Qt::blue);
    f.Xiala->setEditText(other);
    responder->msgBoxAnswers = {forms::vbNo};
    f.Menus->run(QStringLiteral("CmdRight"), 13);
    EXPECT_EQ(responder->prompts.size(), 1);
    EXPECT_EQ(testsupport::fileBytes(basket(QStringLiteral("a.png"))), testsupport::fileBytes(a));

    EXPECT_FALSE(box.Delete_Box->isEnabled());
    emit strip(f.ThumBasket)->ThumbClick(0, 2, basket(QStringLiteral("a.png")));
    EXPECT_TRUE(box.Delete_Box->isEnabled());
    responder->msgBoxAnswers = {forms::vbYes};
    emit box.Delete_Box->Click();
    EXPECT_FALSE(QFile::exists(basket(QStringLiteral("a.png"))));
    EXPECT_EQ(testsupport::fileBytes(trash(QStringLiteral("a.png"))), testsupport::fileBytes(a));
    EXPECT_FALSE(box.Delete_Box->isEnabled());
    EXPECT_TRUE(strip(f.ThumBasket)->File1.isEmpty());
    EXPECT_EQ(responder->prompts.size(), 2);
}

// The thumbnail popup acts on the thumbnail clicked, not on the file shown;
// Edit > Delete on the shown file. A path that names no file is refused.
TEST_F(ImageBoxTest, ThumbnailPopupActsOnTheClickedFile)
{
    ProbeForm &f = start({{"ass", "1"}});
    const QString a = picture(QStringLiteral("a.png"), Qt::red), b = picture(QStringLiteral("b b.png"), Qt::green);
    f.Xiala->setEditText(a);
    emit strip(f.ThumBottom)->ThumbClick(1, 2, b);
    EXPECT_EQ(f.imageBox().PopupFile, b);
    f.Menus->run(QStringLiteral("optBasket"), 0);
    EXPECT_TRUE(QFile::exists(basket(QStringLiteral("b b.png"))));
    EXPECT_FALSE(QFile::exists(basket(QStringLiteral("a.png"))));

    responder->msgBoxAnswers = {forms::vbYes};
    f.Menus->run(QStringLiteral("optBasket"), 1);
    EXPECT_FALSE(QFile::exists(b));
    EXPECT_TRUE(QFile::exists(trash(QStringLiteral("b b.png"))));
    EXPECT_TRUE(QFile::exists(a));

    // A bare name (as a picture loaded through the image control leaves in
    // the status bar) is no file to delete: said so, nothing asked.
    emit strip(f.ThumBottom)->ThumbClick(0, 2, QStringLiteral("a.png"));
    const qsizetype asked = responder->prompts.size();
    f.Menus->run(QStringLiteral("optBasket"), 1);
    ASSERT_EQ(responder->prompts.size(), asked + 1);
    EXPECT_TRUE(responder->prompts.last().contains(QStringLiteral("not found")));

    // Edit > Delete takes the shown file; No keeps it.
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::red);
    f.PS1->setPicture(std::make_shared<gdi::StdPicture>(gdi::StdPicture::fromImage(img)));
    responder->msgBoxAnswers = {forms::vbNo, forms::vbYes};
    f.Menus->run(QStringLiteral("optEdit"), 6);
    EXPECT_TRUE(QFile::exists(a));
    f.Menus->run(QStringLiteral("CmdRightEdit"), 2);
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_TRUE(QFile::exists(trash(QStringLiteral("a.png"))));
}

// Refresh rebuilds the strip that shows; the basket buttons wait for two
// pictures in a built folder.
TEST_F(ImageBoxTest, RefreshRebuildsTheStripShown)
{
    ProbeForm &f = start({{"ass", "1"}});
    picture(QStringLiteral("a.png"), Qt::red);
    CurrentFolderPath = pics();
    f.Menus->run(QStringLiteral("optBottomMenu"), 0);
    EXPECT_EQ(f.File1->Path(), pics());
    EXPECT_EQ(strip(f.ThumBottom)->path(), pics());
    EXPECT_EQ(strip(f.ThumBottom)->File1, QStringList{QStringLiteral("a.png")});
    EXPECT_TRUE(strip(f.ThumBottom)->AutoUpdateOnPathchange());

    // A strip builds its pages only with room for them.
    f.show();
    f.ThumBottomHandle.setTop(4000);
    f.Form_Resize();
    settle();
    ImageBox &box = f.imageBox();
    f.Menus->run(QStringLiteral("optTools"), 7);
    for (chameleonButton *b : box.BasketMenu)
        EXPECT_FALSE(b->isEnabled());
    // Files put into the basket by hand show after a refresh.
    for (const char *n : {"x.png", "y.png"})
        QFile::copy(pics() + QStringLiteral("/a.png"), basket(QString::fromLatin1(n)));
    f.Menus->run(QStringLiteral("optBottomMenu"), 0);
    EXPECT_EQ(strip(f.ThumBasket)->File1, (QStringList{QStringLiteral("x.png"), QStringLiteral("y.png")}));
    // Once the build has drawn its cells.
    for (chameleonButton *b : box.BasketMenu)
        EXPECT_TRUE(testsupport::waitFor([&] { return b->isEnabled(); }));
    EXPECT_EQ(box.BasketMenu[0]->objectName(), QStringLiteral("BasketMenu_0"));
}

} // namespace
