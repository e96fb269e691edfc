#pragma once
#include "tests/support/TestSupport.h"
#include "viewer/thumbnails/ThumbNailList.h"
#include "viewer/thumbnails/ThumbPage.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// A temporary program folder holding the built placeholder icons, a picture
// folder, and a thumbnail list whose viewport is 400 x 150 with the info
// bar hidden (so its cells follow the layout example of the control).
class ThumbFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir icons(QStringLiteral(VISTREL_BIN_DIR "/Images"));
        ASSERT_TRUE(icons.exists(QStringLiteral("bigimage.ico"))) << "build the thumb_icons target";
        QDir().mkpath(prog.file(QStringLiteral("Images")));
        for (const QString &name : icons.entryList({QStringLiteral("*.ico")}, QDir::Files))
            QFile::copy(icons.filePath(name), prog.file(QStringLiteral("Images/") + name));
        list = std::make_unique<ThumbNailList>();
        list->setInfobarVisible(false);
        list->resize(400 + ThumbNailList::kScrollWidth, 150);
        list->show();
    }

    // Builds the cells and waits until the last one is drawn: the files
    // are read on other threads and drawn from the event loop.
    void build()
    {
        list->Makegallery();
        waitBuilt();
    }
    void waitBuilt() const
    {
        EXPECT_TRUE(testsupport::waitFor([&] { return !list->Loading; }, 30000)) << "the build did not end";
    }

    QString folder() const { return pics.path(); }
    QString pic(const QString &name) const { return pics.filePath(name); }

    // A solid picture file written by Qt.
    void writeSolid(const QString &name, int w, int h, QColor colour, const char *format = nullptr) const
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(colour);
        ASSERT_TRUE(img.save(pic(name), format)) << name.toStdString();
    }
    void writeBytes(const QString &name, const QByteArray &bytes) const
    {
        QFile f(pic(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // The cell's pixel as painted on screen.
    QRgb shown(int page, int x, int y) const
    {
        return list->ThumbPage_[page]->grab().toImage().pixel(x, y);
    }

    testsupport::ProgramFolder prog;
    QTemporaryDir pics;
    std::unique_ptr<ThumbNailList> list;
};
