#pragma once
#include "viewer/main/FolderTree.h"
#include "viewer/main/Form1.h"
#include "platform/forms/FileListBox.h"
#include "viewer/main/Startup.h"
#include "viewer/main/FilterHandOver.h"
#include "platform/codecs/PictureCodec.h"
#include "tests/support/TestSupport.h"
#include "platform/profile/ConfigFile.h"
#include "platform/clipboard/Clipboard.h"
#include "controls/LanguageTable.h"

#include <QApplication>
#include <QComboBox>
#include <QFileSystemModel>
#include <QMap>
#include <gtest/gtest.h>
#include <memory>

// What the editor leaves when it hands a picture back: the picture in
// temp.bmp, "WinState" at 1 and the picture on the clipboard.
inline void handBack(const QImage &picture)
{
    EXPECT_TRUE(codecs::writePictureFile(picture, FilterHandOver::tempBmpPath(), codecs::PictureFormat::Bmp));
    EXPECT_TRUE(config::WriteConfigValue(QStringLiteral("1"), QStringLiteral("WinState")));
    EXPECT_TRUE(clipboard::setImage(picture));
}

// A main window that counts the calls it makes into other parts.
class ProbeForm : public Form1 {
public:
    int opens = 0, next = 0, prev = 0, assoc = 0;
    QStringList openedTexts;
    void OpenAddressPath() override
    {
        ++opens;
        openedTexts << Xiala->currentText();
    }
    void nextpic() override { ++next; }
    void prevpic() override { ++prev; }
    void frmWebRelease_AssMediaFile() override { ++assoc; }
};

// A temporary program folder with a settings file, and a main window started
// in it as the program starts it (load, stored settings, folder tree).
class ViewerMainTest : public ::testing::Test {
protected:
    testsupport::ProgramFolder folder;
    testsupport::ScopedResponder responder;
    std::unique_ptr<ProbeForm> form;

    void writeKeys(const QMap<QString, QString> &keys)
    {
        for (auto it = keys.begin(); it != keys.end(); ++it)
            EXPECT_TRUE(config::WriteConfigValue(it.value(), it.key()));
    }
    QString key(const QString &k) const { return config::ReadConfigValue(config::kSection, k); }

    ProbeForm &start(const QMap<QString, QString> &keys = {})
    {
        writeKeys(keys);
        form = std::make_unique<ProbeForm>();
        EXPECT_TRUE(form->Show());
        form->SetLoad();
        InitFolderTree(*form);
        settle();
        return *form;
    }
    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    // What a run keeps for the whole process goes with the test: the
    // language table and the clipboard.
    void TearDown() override
    {
        if (form) {
            DestroyFolderTree();
            form.reset();
        }
        language::forgetLanguageTable();
        clipboard::flushPersisted();
        if (clipboard::OpenClipboard()) {
            clipboard::EmptyClipboard();
            clipboard::CloseClipboard();
        }
    }
};

// The real main window started as the program starts it, its strip pulled
// open.
class RealViewerTest : public ViewerMainTest {
protected:
    std::unique_ptr<Form1> real;

    Form1 &startReal(const QMap<QString, QString> &keys)
    {
        folder.write("config.ini", "[QX-FLOWPOST]\n");
        writeKeys(keys);
        writeKeys({{"ass", "1"}, {"bottombrowser", "0"}, {"folderbrowser", "0"}, {"ObcBrowse", "1"},
                   {"winstate", "0"}, {"mewidth", "9000"}, {"meheight", "7500"}, {"bottom", "3000"}});
        real = std::make_unique<Form1>();
        EXPECT_TRUE(real->Show());
        real->SetLoad();
        InitFolderTree(*real);
        settle();
        return *real;
    }
    void stop()
    {
        if (real) {
            DestroyFolderTree();
            real.reset();
        }
    }
    void TearDown() override
    {
        stop();
        ViewerMainTest::TearDown();
    }
};
