/*
 * Shows the picture-search dialog and, on OK, opens an https image-search address for the typed
 * words in the shell's default handler, then closes. The host comes from the searchhost setting
 * and falls back to kDefaultHost when that is missing, blank or not a valid host name. Cancel
 * closes without searching, and Help opens the help.
 */
#include "viewer/dialogs/FrmFind.h"

#include "platform/profile/ConfigFile.h"
#include "platform/shell/ShellOpen.h"

#include <QLabel>
#include <QLineEdit>
#include "controls/chameleonButton.h"
#include <QUrlQuery>

const QString FrmFind::kDefaultHost = QStringLiteral("www.google.com");

FrmFind::FrmFind() : ViewerDialog(QStringLiteral("FrmFind"), QStringLiteral("Internet Search Engine"), QSize(451, 300), {true, ResetOnLoad})
{
}

void FrmFind::buildControls(QWidget *body)
{
    Image4 = addBanner(body, QStringLiteral("Image4"));
    Image1 = new QLabel(body);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(8, 90, 120, 120);
    Image1->setPixmap(QPixmap(QStringLiteral(":/dialogs/find-globe.png")));
    Label1 = addLabel(body, QStringLiteral("Label1"), QStringLiteral("Find:"), QRect(140, 96, 60, 18));
    Text1 = addTextBox(body, QStringLiteral("Text1"), QString(), QRect(140, 116, 303, 24));
    Text1->setFont(QFont(QStringLiteral("Verdana"), 9));
    useFocusColours(Text1);
    Label2 = addLabel(body, QStringLiteral("Label2"),
                      QStringLiteral("Use AND,OR to create relationships among,the keywords,Example:cookies AND "
                                     "chocolate."),
                      QRect(140, 148, 303, 48));
    Image2 = new QLabel(body);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(8, 216, 198, 75);
    Image2->setPixmap(QPixmap(QStringLiteral(":/dialogs/find-strip.png")));
    cmdOK = addButton(body, QStringLiteral("cmdOK"), QStringLiteral("&Ok"), QRect(223, 262, 70, 27));
    cmdCancel = addButton(body, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"), QRect(298, 262, 70, 27));
    Helpbutton = addButton(body, QStringLiteral("Helpbutton"), QStringLiteral("&Help"), QRect(373, 262, 70, 27));
    // The buttons act on mouse release rather than on a click signal.
    onMouseUp(cmdOK, [this](int) { cmdOK_MouseUp(); });
    onMouseUp(cmdCancel, [this](int) { Unload(); });
    onMouseUp(Helpbutton, [](int) { ShowHelp(); });
    setDefaultButtons({cmdOK});
}

QUrl FrmFind::searchAddress(const QString &words)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    const QString host = config::ReadConfigValue(config::kSection, config::keys::searchhost).trimmed();
    // StrictMode makes a malformed host invalidate the URL. The checks below then fall back to
    // kDefaultHost: a stored "bad host" with a space gives the default.
    url.setHost(host, QUrl::StrictMode);
    if (config::isMissing(host) || host.isEmpty() || !url.isValid() || url.host().isEmpty())
        url.setHost(kDefaultHost);
    url.setPath(QStringLiteral("/images"));
    QUrlQuery q;
    // Encoded here, so "&", "+", "#" and "=" stay part of the words.
    q.addQueryItem(QStringLiteral("q"), QString::fromLatin1(QUrl::toPercentEncoding(words)));
    q.addQueryItem(QStringLiteral("hl"), QStringLiteral("en"));
    url.setQuery(q);
    return url;
}

void FrmFind::cmdOK_MouseUp()
{
    // The text is passed as typed, even when empty.
    shell::ShellOpen(searchAddress(Text1->text()));
    Unload();
}
