// What the desktop answers for the ten picture types while the viewer's
// file-type association takes them over and gives them back, and what the
// user's XDG folders hold afterwards. The programs and xdg-mime run with a
// private HOME, private XDG folders and a private system-level folder that
// holds the system's defaults; the real user's folders are never read or
// written.
//
// xdg-mime takes its generic path: XDG_CURRENT_DESKTOP and the other
// session variables are unset. That path asks, in turn, mimeapps.list in
// $XDG_CONFIG_HOME and $XDG_CONFIG_DIRS, then mimeapps.list in the
// applications folder of $XDG_DATA_HOME and each of $XDG_DATA_DIRS, then
// defaults.list and mimeinfo.cache in those folders (the user's first), and
// last any desktop entry that lists the type.
#include "tests/support/TestSupport.h"
#include "platform/dde/Dde.h"
#include "platform/profile/ConfigFile.h"
#include "platform/registry/DesktopDefaults.h"
#include "platform/registry/FileTypes.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace {

using testsupport::ProgramFolder;
using testsupport::writeFile;

const char *const kSessionVariables[] = {"XDG_CURRENT_DESKTOP", "KDE_FULL_SESSION", "KDE_SESSION_VERSION",
                                         "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID", "DESKTOP_SESSION",
                                         "XDG_MENU_PREFIX", "LXQT_SESSION_CONFIG"};

// Sets (or, with nullopt, unsets) environment variables while it lives.
class ScopedEnvironment {
public:
    void set(const char *name, const std::optional<QString> &value)
    {
        if (!saved_.count(name))
            saved_[name] = qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt;
        if (value)
            qputenv(name, QFile::encodeName(*value));
        else
            qunsetenv(name);
    }
    ~ScopedEnvironment()
    {
        for (const auto &[name, value] : saved_)
            if (value)
                qputenv(name.c_str(), *value);
            else
                qunsetenv(name.c_str());
    }

private:
    std::map<std::string, std::optional<QByteArray>> saved_;
};

// Where the system keeps its defaults: mimeapps.list, or defaults.list as
// many distributions ship it.
enum class SystemDefaults { MimeAppsList, DefaultsList };

// The system's own application for a type: one entry per type.
QString systemApp(const QString &type)
{
    return QStringLiteral("syspic%1.desktop").arg(type);
}

class DesktopDefaultsProcess : public ::testing::TestWithParam<SystemDefaults> {
protected:
    void SetUp() override
    {
        xdgMime_ = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
        if (xdgMime_.isEmpty())
            GTEST_SKIP() << "xdg-mime is missing (scripts/dev.sh installs xdg-utils)";
        for (const char *program : {"Vistrel", "Tarvo", "Dexlin"})
            ASSERT_TRUE(QFileInfo(testsupport::programPath(program)).isExecutable()) << program;

        const QString root = folder_.root();
        QDir().mkpath(root + "/home");
        env_.set("HOME", root + "/home");
        // Nothing under /etc/xdg; the system's defaults come before
        // /usr/share, which holds the mime database and no default list.
        env_.set("XDG_CONFIG_DIRS", root + "/system-config");
        env_.set("XDG_DATA_DIRS", root + "/system:/usr/share");
        for (const char *v : kSessionVariables)
            env_.set(v, std::nullopt);

        QByteArray defaults = "[Default Applications]\n";
        for (int i = 0; i < 10; ++i) {
            const QString type = FileTypes::typeAt(i);
            const QString mime = DesktopDefaults::mimeTypeOf(u'.' + type);
            defaults += (mime + u'=' + systemApp(type) + u'\n').toUtf8();
            ASSERT_TRUE(writeFile(root + "/system/applications/" + systemApp(type),
                                  "[Desktop Entry]\nType=Application\nName=System " + type.toUtf8() +
                                      "\nExec=true %f\nMimeType=" + mime.toUtf8() + ";\n"));
        }
        const char *list = GetParam() == SystemDefaults::MimeAppsList ? "mimeapps.list" : "defaults.list";
        ASSERT_TRUE(writeFile(root + "/system/applications/" + list, defaults));

        // The user already has settings of their own; with the defaults.list
        // layout also an entry of their own and the MIME cache the desktop's
        // tool built for it.
        ASSERT_TRUE(writeFile(DesktopDefaults::mimeAppsPath(),
                              "[Added Associations]\nimage/png=sysedit.desktop;\n\n"
                              "[Default Applications]\ntext/plain=editor.desktop\n"));
        if (GetParam() == SystemDefaults::DefaultsList) {
            const QString apps = DesktopDefaults::applicationsFolder();
            ASSERT_TRUE(writeFile(apps + "/editor.desktop",
                                  "[Desktop Entry]\nType=Application\nName=Editor\nExec=true %f\n"
                                  "MimeType=text/plain;\n"));
            ASSERT_EQ(QProcess::execute(QStandardPaths::findExecutable("update-desktop-database"), {"-q", apps}), 0);
            ASSERT_TRUE(QFileInfo::exists(apps + "/mimeinfo.cache"));
        }
    }

    // Copies the user's XDG folders aside.
    void snapshot()
    {
        const QString root = folder_.root();
        QDir(root + "/before").removeRecursively();
        QDir().mkpath(root + "/before");
        ASSERT_EQ(QProcess::execute("cp", {"-a", root + "/config", root + "/data", root + "/before/"}), 0);
    }

    // `diff -r` of the user's XDG folders against the copy, paths relative.
    std::string diffAgainstSnapshot()
    {
        std::string out;
        for (const char *dir : {"config", "data"}) {
            QProcess diff;
            diff.setWorkingDirectory(folder_.root());
            diff.setProcessChannelMode(QProcess::MergedChannels);
            diff.start("diff", {"-r", QStringLiteral("before/") + dir, QString::fromLatin1(dir)});
            EXPECT_TRUE(diff.waitForFinished(20000));
            out += diff.readAll().toStdString();
        }
        return out;
    }

    std::string queryDefault(const QString &mime)
    {
        QProcess p;
        p.start(xdgMime_, {"query", "default", mime});
        EXPECT_TRUE(p.waitForFinished(20000));
        return p.readAllStandardOutput().trimmed().toStdString();
    }

    // Every type answers the quick viewer when it is among the ticked ones,
    // else the system's application.
    void expectAnswers(const QStringList &ticked)
    {
        for (int i = 0; i < 10; ++i) {
            const QString type = FileTypes::typeAt(i);
            EXPECT_EQ(queryDefault(DesktopDefaults::mimeTypeOf(u'.' + type)),
                      (ticked.contains(type) ? DesktopDefaults::tarvoEntryName() : systemApp(type)).toStdString())
                << type.toStdString();
        }
    }

    // Stores the ticks (nullopt: none stored, as before the first start) and
    // lets the viewer's start run the association step with them.
    void applyAtStart(const std::optional<QStringList> &ticked)
    {
        if (ticked) {
            for (int i = 0; i < 10; ++i)
                EXPECT_TRUE(config::WriteConfigValue(ticked->contains(FileTypes::typeAt(i)) ? "1" : "0",
                                                     FileTypes::typeAt(i)));
            EXPECT_TRUE(config::RemoveConfigValue("ass"));
        }
        testsupport::RunningProgram viewer(folder_, QStringLiteral("Vistrel"));
        ASSERT_TRUE(testsupport::waitFor(
            [] { return dde::isRunning(QStringLiteral("Zq1"), QStringLiteral("FormDDE"), 200); }, 20000));
        EXPECT_EQ(viewer.terminate(), 0);
        ASSERT_EQ(config::ReadConfigValue(config::kSection, "ass"), "1");
    }

    ProgramFolder folder_;
    ScopedEnvironment env_;
    QString xdgMime_;
};

const QStringList kAll = {"tif", "psd", "pcx", "png", "pcd", "jpg", "gif", "bmp", "emf", "tga"};
// The registry store is the program's own; nothing else may differ.
const std::string kOnlyTheStore = "Only in config: vistrel\n";

TEST_P(DesktopDefaultsProcess, TicksDecideAndGivingBackLeavesTheFoldersAsTheyWere)
{
    snapshot();
    expectAnswers({});

    const struct {
        const char *what;
        std::optional<QStringList> ticked;
        std::optional<std::string> diff; // the XDG folders against the copy; nullopt: not checked
    } steps[] = {
        {"first start, no ticks stored", std::nullopt, std::string()},
        {"JPG only", QStringList{"jpg"}, std::nullopt},
        {"JPG, PNG, GIF", QStringList{"jpg", "png", "gif"}, std::nullopt},
        {"all", kAll, std::nullopt},
        {"all then none", QStringList{}, kOnlyTheStore},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.what);
        applyAtStart(s.ticked);
        expectAnswers(s.ticked.value_or(QStringList{}));
        if (s.diff)
            EXPECT_EQ(diffAgainstSnapshot(), *s.diff);
    }

    // Dexlin gives back what an Apply took.
    applyAtStart(QStringList{"jpg", "png", "tif", "bmp"});
    expectAnswers({"jpg", "png", "tif", "bmp"});
    ASSERT_EQ(testsupport::runProgram(folder_, QStringLiteral("Dexlin")), 0);
    expectAnswers({});
    EXPECT_EQ(diffAgainstSnapshot(), kOnlyTheStore);
}

INSTANTIATE_TEST_SUITE_P(SystemDefaultsIn, DesktopDefaultsProcess,
                         ::testing::Values(SystemDefaults::MimeAppsList, SystemDefaults::DefaultsList),
                         [](const auto &info) {
                             return info.param == SystemDefaults::MimeAppsList ? std::string("MimeAppsList")
                                                                              : std::string("DefaultsList");
                         });

} // namespace
