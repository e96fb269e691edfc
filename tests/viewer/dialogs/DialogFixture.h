#pragma once
#include "viewer/dialogs/DialogHost.h"
#include "tests/support/TestSupport.h"
#include "viewer/dialogs/ViewerDialog.h"
#include "platform/profile/ConfigFile.h"
#include "controls/qrxPicViewer.h"
#include "platform/shell/ShellOpen.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

// A main window as the dialogs see it: a picture pane, an address box text
// and counters of the calls they make.
class FakeHost : public DialogHost {
public:
    QWidget window;
    qrxPicViewer *pane = new qrxPicViewer(&window);
    QString address;
    int undoSaves = 0;
    QStringList opened;
    QList<int> menusRebuilt; // W_menu and W_switchMenu calls, by kind

    QWidget *mainWindow() override { return &window; }
    qrxPicViewer *mainPane() override { return pane; }
    QString addressText() const override { return address; }
    void fileOpen(int, const QString &FileName) override { opened << FileName; }
    void SaveUndoPicture() override { ++undoSaves; }
    void W_menu(int kind) override { menusRebuilt << kind; }
    void W_switchMenu(int kind) override { menusRebuilt << kind; }
};

// A temporary program folder, a scripted responder, a fake main window and
// an opener that records addresses instead of starting a browser.
class DialogTest : public ::testing::Test {
protected:
    testsupport::ProgramFolder folder;
    testsupport::ScopedResponder responder;
    FakeHost host;
    QList<QUrl> openedUrls;

    void SetUp() override
    {
        setDialogHost(&host);
        shell::setOpener([this](const QUrl &u) {
            openedUrls << u;
            return true;
        });
    }
    void TearDown() override
    {
        ViewerDialog::UnloadAll();
        shell::setOpener(nullptr);
        setDialogHost(nullptr);
        settle();
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void key(QWidget *w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, k, mods, k == Qt::Key_Escape ? QStringLiteral("\x1b") : QString());
        QApplication::sendEvent(w, &press);
    }
    // A left click inside w.
    static void click(QWidget *w) { mouseUp(w, Qt::LeftButton, QPointF(3, 3)); }
    // Presses a mouse button on w and lets it go at (x, y) of w.
    static void mouseUp(QWidget *w, Qt::MouseButton b, QPointF at = {2, 2})
    {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), b, b,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), b, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    }
};
