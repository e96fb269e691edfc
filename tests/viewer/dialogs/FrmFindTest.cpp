/*
 * Checks the image-search dialog. FrmFind::searchAddress turns the typed words into a single
 * percent-encoded q value, followed by hl=en, on the /images path. The host comes from the
 * searchhost setting. The OK button opens that address once and then releases the dialog.
 */
#include "tests/viewer/dialogs/DialogFixture.h"
#include "viewer/dialogs/FrmFind.h"

#include <QLineEdit>
#include "controls/chameleonButton.h"

namespace {

TEST_F(DialogTest, SearchAddressKeepsTheWordsOneValue)
{
    struct Case {
        const char *words;
        const char *query;
    } cases[] = {
        {"cats & dogs", "q=cats%20%26%20dogs&hl=en"},
        {"", "q=&hl=en"},
        {"c++ #1 a=b", "q=c%2B%2B%20%231%20a%3Db&hl=en"},
        {"\xc3\xa9t\xc3\xa9", "q=%C3%A9t%C3%A9&hl=en"},
    };
    for (const Case &c : cases) {
        const QUrl url = FrmFind::searchAddress(QString::fromUtf8(c.words));
        // FullyEncoded keeps every escape visible, which shows the rule: a space becomes %20
        // rather than +, and &, +, # and = are escaped, so "c++ #1 a=b" gives
        // c%2B%2B%20%231%20a%3Db; non-ASCII words are escaped by their UTF-8 bytes.
        EXPECT_EQ(url.toString(QUrl::FullyEncoded),
                  QStringLiteral("https://www.google.com/images?") + QString::fromLatin1(c.query))
            << c.words;
    }
}

TEST_F(DialogTest, SearchHostComesFromTheSettings)
{
    struct Case {
        const char *setting;
        const char *host;
    } cases[] = {
        {"images.example.org", "images.example.org"},
        {"evil.example/x?y", "www.google.com"}, // not a host: the default
        {"", "www.google.com"},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(config::WriteConfigValue(QString::fromLatin1(c.setting), config::keys::searchhost));
        EXPECT_EQ(FrmFind::searchAddress(QStringLiteral("x")).host(), QString::fromLatin1(c.host)) << c.setting;
    }
}

TEST_F(DialogTest, OkOpensTheSearchInTheBrowserAndCloses)
{
    EXPECT_TRUE(config::WriteConfigValue(QStringLiteral("images.example.org"), config::keys::searchhost));
    FrmFind &d = dialog<FrmFind>();
    d.Text1->setText(QStringLiteral("cats & dogs"));
    // The right button still triggers OK.
    mouseUp(d.cmdOK, Qt::RightButton);
    ASSERT_EQ(openedUrls.size(), 1);
    EXPECT_EQ(openedUrls[0].toString(QUrl::FullyEncoded),
              QStringLiteral("https://images.example.org/images?q=cats%20%26%20dogs&hl=en"));
    // The release only shows once settle() has run the pending events.
    settle();
    EXPECT_EQ(dialogIfCreated<FrmFind>(), nullptr);
}

} // namespace
