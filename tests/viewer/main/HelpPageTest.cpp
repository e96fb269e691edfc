// The help page the build makes from the user guide: valid HTML, every
// picture and link it names beside it, and the guide's words, all of them
// in order.
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

const QString kPage = QStringLiteral(VISTREL_BIN_DIR "/Help/index.html");
const QString kGuide = QStringLiteral(VISTREL_SOURCE_DIR "/docs/USING.md");

QString readText(const QString &path)
{
    return QString::fromUtf8(testsupport::fileBytes(path));
}

QStringList words(const QString &text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// The words a reader of the guide sees: without the marks of headings,
// lists, tables, code and links; a picture gives its description.
QStringList guideWords(const QString &markdown)
{
    QStringList out;
    for (QString line : markdown.split(u'\n')) {
        if (line.contains(QRegularExpression(QStringLiteral("^\\s*\\|[\\s|:-]+\\|\\s*$"))))
            continue;
        line.replace(QRegularExpression(QStringLiteral("!\\[([^\\]]*)\\]\\([^)]*\\)")), QStringLiteral("\\1"));
        line.replace(QRegularExpression(QStringLiteral("\\[([^\\]]*)\\]\\([^)]*\\)")), QStringLiteral("\\1"));
        line.replace(QRegularExpression(QStringLiteral("^\\s*(#+|[-*])\\s")), QStringLiteral(" "));
        line.remove(u'`').replace(u'|', u' ');
        out += words(line);
    }
    return out;
}

// The words the page shows: its body's text, a picture giving its
// description.
QStringList pageWords(const QString &html)
{
    QString body = html.section(QStringLiteral("<body>"), 1).section(QStringLiteral("</body>"), 0, 0);
    body.replace(QRegularExpression(QStringLiteral("<img [^>]*alt=\"([^\"]*)\"[^>]*>")), QStringLiteral(" \\1 "));
    body.replace(QRegularExpression(QStringLiteral("</?(code|a|em|strong)\\b[^>]*>")), QString());
    body.replace(QRegularExpression(QStringLiteral("<[^>]*>")), QStringLiteral(" "));
    body.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&#x27;"), QStringLiteral("'"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return words(body);
}

TEST(HelpPage, IsValidHtml)
{
    ASSERT_TRUE(QFileInfo(kPage).isFile()) << kPage.toStdString();
    const QString tidy = QStandardPaths::findExecutable(QStringLiteral("tidy"));
    ASSERT_FALSE(tidy.isEmpty()) << "needs tidy (scripts/dev.sh installs it)";
    QProcess p;
    p.start(tidy, {QStringLiteral("-q"), QStringLiteral("-e"), kPage});
    ASSERT_TRUE(p.waitForFinished(60000));
    // 0: neither warnings nor errors.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

TEST(HelpPage, EveryPictureAndLinkIsBesideIt)
{
    const QString html = readText(kPage);
    const QRegularExpression target(QStringLiteral("(?:src|href)=\"([^\"]+)\""));
    int local = 0;
    for (auto it = target.globalMatch(html); it.hasNext();) {
        const QString to = it.next().captured(1);
        if (to.contains(QRegularExpression(QStringLiteral("^[a-z][a-z0-9+.-]*:"))) || to.startsWith(u'#'))
            continue;
        ++local;
        const QString path = QFileInfo(kPage).absolutePath() + u'/' + to;
        EXPECT_TRUE(QFileInfo(path).isFile()) << to.toStdString();
        if (to.endsWith(QStringLiteral(".png")))
            EXPECT_FALSE(QImage(path).isNull()) << to.toStdString();
    }
    // The guide shows its main windows and links to more pictures.
    EXPECT_GE(local, 5);
}

TEST(HelpPage, HoldsTheWholeGuide)
{
    const QStringList guide = guideWords(readText(kGuide));
    const QStringList page = pageWords(readText(kPage));
    ASSERT_GT(guide.size(), 1000);
    // The first difference, with what comes before it.
    qsizetype i = 0;
    while (i < guide.size() && i < page.size() && guide[i] == page[i])
        ++i;
    const auto around = [i](const QStringList &w) { return w.mid(std::max<qsizetype>(0, i - 8), 16).join(u' ').toStdString(); };
    EXPECT_EQ(i, guide.size()) << "guide: " << around(guide) << "\npage:  " << around(page);
    EXPECT_EQ(page.size(), guide.size());
    // Headings, lists and the key table are marked up as such.
    const QString html = readText(kPage);
    EXPECT_TRUE(html.contains(QStringLiteral("<h1 id=\"using-the-suite\">Using the suite</h1>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<tr><td>F2</td><td>assistant preview</td></tr>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<li>Flash movies show the Flash panel, which says they cannot be played.</li>")));
}

} // namespace
