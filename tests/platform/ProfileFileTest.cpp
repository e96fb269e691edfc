/*
 * Exercises the settings-file reader and writer on real files in a temporary folder, through a
 * fixture that writes raw bytes, reads them back and reads keys with "ERROR" as the default. Reads
 * must follow case-insensitive, whitespace-trimming rules. Writes must change only the line they
 * touch, keep the file's line ends and byte order mark, refuse text that would add lines, and
 * leave alone anything that is not a readable regular file of sane size. Helper programs run the
 * writer as another user, probe special files in a child process, and write concurrently to show
 * no key is lost.
 */
#include "platform/profile/ProfileFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using profile::GetPrivateProfileString;
using profile::WritePrivateProfileString;

namespace {

class ProfileFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Relies on dir being declared first, so the folder exists when this path is built.
    QString file = dir.path() + "/config.ini";

    void put(const QByteArray &bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray bytes()
    {
        QFile f(file);
        // A missing or unreadable file gives an empty array, so tests can compare exact expected
        // bytes either way.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString get(const QString &section, const QString &key, int size = 255)
    {
        // size is the buffer the reader may fill, so at most size - 1 characters come back.
        return GetPrivateProfileString(section, key, "ERROR", size, file);
    }
};

TEST_F(ProfileFileTest, MissingFileSectionOrKeyGivesDefault)
{
    EXPECT_EQ(get("QX-FLOWPOST", "atob"), "ERROR");
    put("[Other]\nkey=1\n");
    EXPECT_EQ(get("QX-FLOWPOST", "key"), "ERROR");
    EXPECT_EQ(get("Other", "missing"), "ERROR");
    // An empty file acts like a missing one: it has no section, so the read gives the default.
    put("");
    EXPECT_EQ(get("Other", "key"), "ERROR");
}

struct ReadCase {
    const char *name;
    QByteArray content;
    QString section, key, expected;
};

TEST_F(ProfileFileTest, ReadsAsThePlatformDoes)
{
    // Keys and sections match regardless of case, and spaces around key and value are trimmed.
    // Lines without '=' are skipped, the first of two equal keys wins, and the value splits at the
    // first '='. Surrounding quotes are removed and bytes are read as UTF-8.
    const ReadCase cases[] = {
        {"LF", "[QX-FLOWPOST]\nFilter=8\n", "QX-FLOWPOST", "Filter", "8"},
        {"CRLF", "[QX-FLOWPOST]\r\nFilter=8\r\n", "QX-FLOWPOST", "Filter", "8"},
        {"key case", "[QX-FLOWPOST]\nWinState=1\n", "QX-FLOWPOST", "winstate", "1"},
        {"section case", "[qx-flowpost]\nkey=v\n", "QX-FLOWPOST", "KEY", "v"},
        {"blank lines and noise", "\n\n[QX-FLOWPOST]\n\njunk line\nkey = v w \n", "QX-FLOWPOST", "key", "v w"},
        {"empty value", "[QX-FLOWPOST]\nkey=\n", "QX-FLOWPOST", "key", ""},
        {"no final line end", "[QX-FLOWPOST]\nkey=last", "QX-FLOWPOST", "key", "last"},
        {"first of two", "[QX-FLOWPOST]\nkey=1\nkey=2\n", "QX-FLOWPOST", "key", "1"},
        {"later section", "[A]\nkey=a\n[QX-FLOWPOST]\nkey=b\n", "QX-FLOWPOST", "key", "b"},
        {"equals in value", "[S]\nk=a=b\n", "S", "k", "a=b"},
        {"quoted value", "[S]\nk=\"a b\"\n", "S", "k", "a b"},
        {"utf-8", "[S]\nk=\xe4\xb8\xad\xe6\x96\x87\n", "S", "k", QString::fromUtf8("\xe4\xb8\xad\xe6\x96\x87")},
    };
    for (const ReadCase &c : cases) {
        put(c.content);
        EXPECT_EQ(get(c.section, c.key), c.expected) << c.name;
    }
}

TEST_F(ProfileFileTest, ByteOrderMarkIsKeptAndNotPartOfTheFirstSection)
{
    put("\xEF\xBB\xBF[QX-FLOWPOST]\nFilter=8\n");
    EXPECT_EQ(get("QX-FLOWPOST", "Filter"), "8");
    ASSERT_TRUE(WritePrivateProfileString("QX-FLOWPOST", "WinState", QString("1"), file));
    // The mark stays at the front, and the new key follows the section's last entry with the
    // file's line end.
    EXPECT_EQ(bytes(), "\xEF\xBB\xBF[QX-FLOWPOST]\nFilter=8\nWinState=1\n");
}

TEST_F(ProfileFileTest, LongValueIsCutToTheBuffer)
{
    put("[S]\nk=" + QByteArray(300, 'x') + "\n");
    // One place in the buffer is reserved, so 300 x's read with size 255 give 254 and with size 10
    // give 9.
    EXPECT_EQ(get("S", "k", 255).size(), 254);
    EXPECT_EQ(get("S", "k", 10), QString(9, 'x'));
}

TEST_F(ProfileFileTest, WriteCreatesFileAndSection)
{
    ASSERT_TRUE(WritePrivateProfileString("QX-FLOWPOST", "Filter", QString("8"), file));
    EXPECT_EQ(bytes(), "[QX-FLOWPOST]\nFilter=8\n");
    // A value with spaces and slashes is stored as it is and reads back unchanged.
    ASSERT_TRUE(WritePrivateProfileString("QX-FLOWPOST", "atob", QString("/a b/c.jpg"), file));
    EXPECT_EQ(get("QX-FLOWPOST", "atob"), "/a b/c.jpg");
}

TEST_F(ProfileFileTest, WriteKeepsOtherLinesByteForByte)
{
    const QByteArray before = "; comment\r\n[A]\r\nx = 1\r\nnoequals\r\n\r\n[QX-FLOWPOST]\r\nwinstate=2\r\nother=keep\r\n";
    put(before);
    // The match ignores case, and the key keeps its spelling in the file. Only the value after
    // "winstate=" changes; the comment, the line without '=' and the CRLF ends stay as they were.
    ASSERT_TRUE(WritePrivateProfileString("qx-flowpost", "WinState", QString("1"), file));
    QByteArray expected = before;
    expected.replace("winstate=2", "winstate=1");
    EXPECT_EQ(bytes(), expected);
    EXPECT_EQ(get("QX-FLOWPOST", "WINSTATE"), "1");
}

TEST_F(ProfileFileTest, NewKeyGoesAfterTheSectionsLastEntryWithTheFilesLineEnd)
{
    put("[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
    ASSERT_TRUE(WritePrivateProfileString("A", "z", QString("3"), file));
    // The new key goes before the blank line that ends section A, not before [B], and uses the
    // file's CRLF.
    EXPECT_EQ(bytes(), "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n");
    // A last line without a line end gets the file's line end before the new key is added.
    put("[A]\nx=1");
    ASSERT_TRUE(WritePrivateProfileString("A", "z", QString("3"), file));
    EXPECT_EQ(bytes(), "[A]\nx=1\nz=3\n");
}

TEST_F(ProfileFileTest, RemovingAKeyLeavesTheRest)
{
    put("[QX-FLOWPOST]\nFilter=8\nWinState=0\n");
    // An empty optional removes the key's whole line; the match ignores case.
    ASSERT_TRUE(WritePrivateProfileString("QX-FLOWPOST", "filter", std::nullopt, file));
    EXPECT_EQ(bytes(), "[QX-FLOWPOST]\nWinState=0\n");
    EXPECT_EQ(get("QX-FLOWPOST", "Filter"), "ERROR");
}

struct UnsafeWrite {
    const char *name;
    QString section, key, value;
};

TEST_F(ProfileFileTest, TextThatWouldMakeNewLinesIsRefusedAndTheFileKept)
{
    const QByteArray before = "[QX-FLOWPOST]\nFilter=8\n";
    // Any CR or LF in section, key or value, or an '=' in the key, would let the written text be
    // read as other lines or keys. Each such write must be refused and the file kept byte for
    // byte.
    const UnsafeWrite cases[] = {
        {"LF in value", "QX-FLOWPOST", "atob", "/p/a\nFilter=29"},
        {"CR in value", "QX-FLOWPOST", "atob", "/p/a\r[Other]"},
        {"line break in key", "QX-FLOWPOST", "k\nFilter", "29"},
        {"equals in key", "QX-FLOWPOST", "Filter=29\nx", "1"},
        {"equals only in key", "QX-FLOWPOST", "Filter=29", "1"},
        {"line break in section", "QX-FLOWPOST]\nFilter=29\n[S", "k", "1"},
    };
    for (const UnsafeWrite &c : cases) {
        put(before);
        EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, file)) << c.name;
        EXPECT_EQ(bytes(), before) << c.name;
        EXPECT_EQ(get("QX-FLOWPOST", "Filter"), "8") << c.name;
    }
}

TEST_F(ProfileFileTest, WriteIntoUnwritableFolderFails)
{
    // The writer does not create missing folders, so the write reports failure.
    EXPECT_FALSE(WritePrivateProfileString("S", "k", QString("v"), dir.path() + "/no/such/folder/x.ini"));
}

TEST(ProfileFile, FileThatCannotBeReadIsNotReplaced)
{
    // Running the writer as another user needs root, so the test is skipped for anyone else.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs to run the writer as another user";
    // Another user may write into the folder and the file but not read it:
    // a write must not replace the file with just its own key.
    QTemporaryDir dir(QStringLiteral("/tmp/vistrel-profile-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    ::chmod(QFile::encodeName(dir.path()).constData(), 0777);
    const QString file = dir.path() + "/config.ini";
    const QByteArray before = "[QX-FLOWPOST]\nkeep=1\n";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    ::chmod(QFile::encodeName(file).constData(), 0622);
    QProcess p;
    // PROFILE_WRITER gets the file, a key prefix and a count; here it runs under another user and
    // group with its supplementary groups cleared.
    p.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", PROFILE_WRITER, file, "w", "1"});
    ASSERT_TRUE(p.waitForFinished(10000)) << "setpriv did not run";
    // The writer must end with status 1, and the file must still hold exactly its earlier bytes.
    EXPECT_EQ(p.exitCode(), 1);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// Settings files that are not files: each reads as missing at once, with
// little memory, and a write neither blocks nor replaces or writes into it.
// Run in a child process, timed and measured.
TEST_F(ProfileFileTest, OnlyRegularFilesOfSaneSizeAreReadOrWritten)
{
    const QByteArray name = QFile::encodeName(file);
    const QString target = dir.path() + "/target.ini";
    struct Case {
        const char *name;
        std::function<void()> make;
        const char *read, *write;
        std::function<bool()> kept; // the thing is still there as it was
    };
    const auto isType = [&](mode_t type) {
        struct stat st {};
        return ::lstat(name.constData(), &st) == 0 && (st.st_mode & S_IFMT) == type;
    };
    const auto linksTo = [&](const QString &to) { return QFile::symLinkTarget(file) == to; };
    // 200 << 20 bytes is 200 MiB; truncate extends the file to that size and keeps its first line.
    const qint64 huge = qint64(200) << 20;
    // A fifo, a link to an endless device, an oversized file and a folder must read as missing, be
    // refused for writing and be left as they were. Links to a regular or missing file are
    // followed, so the write lands in the target and the link stays.
    const Case cases[] = {
        {"fifo", [&] { ::mkfifo(name.constData(), 0600); }, "default", "refused", [&] { return isType(S_IFIFO); }},
        {"link to /dev/zero", [&] { QFile::link("/dev/zero", file); }, "default", "refused",
         [&] { return linksTo("/dev/zero"); }},
        {"200 MB file",
         [&] {
             put("[S]\nk=big\n");
             ::truncate(name.constData(), huge);
         },
         "default", "refused", [&] { return QFileInfo(file).size() == huge && bytes().startsWith("[S]\nk=big\n"); }},
        {"folder", [&] { QDir().mkdir(file); }, "default", "refused", [&] { return isType(S_IFDIR); }},
        {"dangling link", [&] { QFile::link(target, file); }, "default", "ok",
         [&] { return linksTo(target) && get("S", "k") == "v"; }},
        {"link to a file",
         [&] {
             QFile t(target);
             ASSERT_TRUE(t.open(QIODevice::WriteOnly));
             t.write("[S]\nk=linked\n");
             t.close();
             QFile::link(target, file);
         },
         "linked", "ok", [&] { return linksTo(target) && get("S", "k") == "v"; }},
    };
    for (const Case &c : cases) {
        // Each case starts in an emptied folder, so what an earlier case made cannot affect it.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        c.make();
        QProcess probe;
        // The probe runs in its own process, so a blocking open or a huge read holds up only the
        // probe, which is killed if it does not finish.
        probe.start(PROFILE_PROBE, {file});
        const bool ended = probe.waitForFinished(30000);
        if (!ended)
            probe.kill();
        ASSERT_TRUE(ended) << c.name << " did not answer within 5 s";
        // The probe prints three lines: the read result, the write result, and a line whose number
        // after its first eight characters must stay under 32 * 1024.
        const QList<QByteArray> out = probe.readAllStandardOutput().split('\n');
        ASSERT_GE(out.size(), 3) << c.name;
        EXPECT_EQ(out[0], QByteArray("read ") + c.read) << c.name;
        EXPECT_EQ(out[1], QByteArray("write ") + c.write) << c.name;
        // The probe itself takes a few megabytes.
        EXPECT_LT(out[2].mid(8).toLong(), 32 * 1024) << c.name << ": " << out[2].constData();
        EXPECT_TRUE(c.kept()) << c.name;
    }
}

TEST_F(ProfileFileTest, ConcurrentWritersLoseNoKey)
{
    const int writers = 6, perWriter = 40;
    std::vector<std::unique_ptr<QProcess>> procs;
    // Every writer starts before any is awaited, so their writes to the one file overlap.
    for (int w = 0; w < writers; ++w) {
        auto p = std::make_unique<QProcess>();
        // Each writer adds perWriter keys under QX-FLOWPOST, named by prefix and index and valued
        // by the index.
        p->start(PROFILE_WRITER, {file, QString("w%1_").arg(w), QString::number(perWriter)});
        procs.push_back(std::move(p));
    }
    for (auto &p : procs) {
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0);
    }
    // All 240 keys must be present: a writer that replaced the file from a copy read before
    // another's change would drop keys.
    for (int w = 0; w < writers; ++w)
        for (int i = 0; i < perWriter; ++i)
            EXPECT_EQ(get("QX-FLOWPOST", QString("w%1_%2").arg(w).arg(i)), QString::number(i));
}

} // namespace
