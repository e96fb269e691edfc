#include "Acquire.h"
#include "FrmFind.h"
#include "MainMenus.h"
#include "MainToolbar.h"
#include "ViewerMainFixture.h"
#include "frmMailSender.h"

#include <QLineEdit>

namespace {

// The commands that open the scan, mail and search dialogs show them modal
// (through the responder) with what they need filled in.
TEST_F(ViewerMainTest, DialogCommandsShowTheirDialogs)
{
    ProbeForm &f = start();
    f.Xiala->setEditText(QStringLiteral("/pics/a b.png"));
    QString attached;
    responder->modalHook = [&](QDialog &d) {
        if (auto *mail = qobject_cast<frmMailSender *>(&d))
            attached = mail->File->text();
    };
    struct Case {
        const char *group;
        int index;
        const char *dialog;
    } cases[] = {{"optFile", 4, "frmMailSender"}, {"optFile", 5, "Acquire"}, {"CmdRightmdi", 2, "Acquire"},
                 {"optEdit", 13, "FrmFind"}};
    for (const Case &c : cases) {
        responder->modalDialogs.clear();
        f.Menus->run(QString::fromLatin1(c.group), c.index);
        EXPECT_EQ(responder->modalDialogs, QStringList{QString::fromLatin1(c.dialog)}) << c.group << c.index;
    }
    EXPECT_EQ(attached, QStringLiteral("/pics/a b.png"));
    EXPECT_TRUE(responder->prompts.isEmpty());
    // Each closed again; the scan dialog stays loaded, hidden, for the
    // search dialog's banner.
    EXPECT_EQ(dialogIfCreated<FrmFind>(), nullptr);
    ASSERT_NE(dialogIfCreated<Acquire>(), nullptr);
    EXPECT_FALSE(dialogIfCreated<Acquire>()->isVisible());
}

} // namespace
