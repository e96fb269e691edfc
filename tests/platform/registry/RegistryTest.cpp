#include "tests/support/TestSupport.h"
#include "platform/registry/Registry.h"

#include <QFile>
#include <gtest/gtest.h>
#include <vector>

using namespace registry;

namespace {

QByteArray storeBytes()
{
    QFile f(storePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(Registry, NamesMatchWithoutCaseAndMissingIsNotEmpty)
{
    testsupport::ProgramFolder folder;
    EXPECT_TRUE(storePath().startsWith(folder.root() + "/config/"));
    EXPECT_FALSE(QueryValue(HKEY_CLASSES_ROOT, ".jpg", "").has_value());

    ASSERT_TRUE(WriteRegistryString(HKEY_CLASSES_ROOT, ".JPG\\rxundo", "", ""));
    ASSERT_TRUE(WriteRegistryString(HKEY_CLASSES_ROOT, ".jpg", "Content Type", "image/jpeg"));
    ASSERT_TRUE(SetRegistryDword(HKEY_CLASSES_ROOT, "Vell.JPG", "EditFlags", 0x1A));
    // The key above a written one exists; its default value does not.
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, ".jpg"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, ".jpg"));
    ASSERT_TRUE(QueryValue(HKEY_CLASSES_ROOT, ".jpg\\RXUNDO", "").has_value());
    EXPECT_EQ(QueryValue(HKEY_CLASSES_ROOT, ".jpg\\RXUNDO", "")->text, "");
    EXPECT_FALSE(QueryValue(HKEY_CLASSES_ROOT, ".jpg", "").has_value());
    EXPECT_EQ(GetRegistryString(HKEY_CLASSES_ROOT, ".Jpg", "content type"), "image/jpeg");

    // A second write keeps the first spelling of key and name.
    ASSERT_TRUE(WriteRegistryString(HKEY_CLASSES_ROOT, ".jpg", "CONTENT TYPE", ".JPG"));
    const QByteArray text = storeBytes();
    EXPECT_TRUE(text.startsWith("REGEDIT4\n"));
    EXPECT_TRUE(text.contains("[HKEY_CLASSES_ROOT\\.JPG]\n\"Content Type\"=\".JPG\"\n"));
    EXPECT_TRUE(text.contains("[HKEY_CLASSES_ROOT\\Vell.JPG]\n\"EditFlags\"=dword:0000001a\n"));

    // A DWORD is not text.
    EXPECT_EQ(GetRegistryString(HKEY_CLASSES_ROOT, "Vell.JPG", "EditFlags"), "");
    EXPECT_EQ(QueryValue(HKEY_CLASSES_ROOT, "Vell.JPG", "editflags")->dword, 0x1Au);
}

TEST(Registry, TextsSurviveTheFileAndStopAtNul)
{
    testsupport::ProgramFolder folder;
    const QString texts[] = {
        "C:\\Program Files\\x \"y\"", "line\nbreak", "tab\tand = sign", "[not a key]", "émoji ☺",
    };
    for (const QString &t : texts) {
        ASSERT_TRUE(WriteRegistryString(HKEY_CURRENT_USER, "Software\\Test", "v", t));
        EXPECT_EQ(GetRegistryString(HKEY_CURRENT_USER, "Software\\Test", "v"), t);
    }
    ASSERT_TRUE(WriteRegistryString(HKEY_CURRENT_USER, "Software\\Test", "n", QString("ab") + QChar(0) + "cd"));
    EXPECT_EQ(GetRegistryString(HKEY_CURRENT_USER, "Software\\Test", "n"), "ab");
    EXPECT_EQ(QueryValue(HKEY_CURRENT_USER, "Software\\Test", "n")->text.size(), 5);

    // A key name that would break the file is refused; nothing is written.
    const QByteArray before = storeBytes();
    EXPECT_FALSE(WriteRegistryString(HKEY_CURRENT_USER, "evil]\n[HKEY_CLASSES_ROOT\\.jpg", "", "x"));
    EXPECT_EQ(storeBytes(), before);
    EXPECT_TRUE(DeleteValue(HKEY_CURRENT_USER, "Software\\Test", "N"));
    EXPECT_FALSE(QueryValue(HKEY_CURRENT_USER, "Software\\Test", "n").has_value());
}

// Odd key names on a store that has no section yet: each is created (a bare
// root gets its own section) and read back, or refused with nothing written.
TEST(Registry, OddKeysOnAnEmptyStoreAreCreatedOrRefused)
{
    const QString longKey = QString(300, u'k') + "\\" + QString(70000, u'x');
    const struct {
        const char *label;
        QString key;
        bool created;
        QString stored; // the key the value is found under
    } cases[] = {
        {"empty", "", true, ""},
        {"backslash", "\\", true, ""},
        {"root's short name", "HKCR", true, "HKCR"},
        {"leading backslashes", "\\\\x", true, "x"},
        {"very long", longKey, true, longKey},
        {"bracket", "a]b", false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const bool refused = !c.created;
        for (int op = 0; op < 3; ++op) {
            testsupport::ProgramFolder folder;
            Value v;
            v.type = REG_SZ;
            v.text = "t";
            switch (op) {
            case 0: EXPECT_EQ(SetValue(HKEY_LOCAL_MACHINE, c.key, "n", v), !refused); break;
            case 1: EXPECT_EQ(CreateKey(HKEY_LOCAL_MACHINE, c.key), !refused); break;
            case 2: EXPECT_EQ(DeleteValue(HKEY_LOCAL_MACHINE, c.key, "n"), !refused); break;
            }
            if (refused || op == 2) {
                EXPECT_EQ(storeBytes(), QByteArray()) << op;
                continue;
            }
            EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, c.stored)) << op;
            EXPECT_EQ(GetRegistryString(HKEY_LOCAL_MACHINE, c.stored, "n"), op == 0 ? "t" : "") << op;
        }
    }
    // A value on the root stays beside the keys under it.
    testsupport::ProgramFolder folder;
    ASSERT_TRUE(WriteRegistryString(HKEY_USERS, "", "top", "1"));
    ASSERT_TRUE(WriteRegistryString(HKEY_USERS, "a", "under", "2"));
    EXPECT_EQ(GetRegistryString(HKEY_USERS, "\\", "top"), "1");
    EXPECT_EQ(GetRegistryString(HKEY_USERS, "a", "under"), "2");
    EXPECT_TRUE(storeBytes().contains("[HKEY_USERS]\n\"top\"=\"1\"\n"));
}

// Values written in one go, and the keys they touch kept before and put
// back: the store comes back byte for byte (keys the writes made go again,
// and a store that was not there is not there again). A batch with one key
// that cannot be stored writes nothing.
TEST(Registry, KeptKeysPutBackWhatAWriteChanged)
{
    const auto text = [](const char *t) { return Value{REG_SZ, QString::fromUtf8(t), 0}; };
    const std::vector<Write> writes{
        {HKEY_CLASSES_ROOT, ".jpg\\rxundo", "", text("jpegfile")},
        {HKEY_CLASSES_ROOT, ".jpg", "", text("Vell.JPG")},
        {HKEY_CLASSES_ROOT, "Vell.JPG\\Shell\\Open\\Command", "", text("open")},
    };
    for (bool existed : {true, false}) {
        SCOPED_TRACE(existed);
        testsupport::ProgramFolder folder;
        if (existed) {
            ASSERT_TRUE(WriteRegistryString(HKEY_CLASSES_ROOT, ".jpg", "", "jpegfile"));
            ASSERT_TRUE(WriteRegistryString(HKEY_CLASSES_ROOT, ".jpg", "Content Type", "image/jpeg"));
            ASSERT_TRUE(WriteRegistryString(HKEY_CURRENT_USER, "Software\\Other", "", "x"));
        }
        const QByteArray before = testsupport::fileBytes(storePath());
        KeptKeys kept;
        for (const Write &w : writes)
            kept.keep(w.root, w.key);
        ASSERT_TRUE(SetValues(writes));
        EXPECT_EQ(GetRegistryString(HKEY_CLASSES_ROOT, ".jpg", ""), "Vell.JPG");
        EXPECT_EQ(GetRegistryString(HKEY_CLASSES_ROOT, "Vell.JPG\\Shell\\Open\\Command", ""), "open");
        ASSERT_TRUE(kept.putBack());
        EXPECT_EQ(testsupport::fileBytes(storePath()).toStdString(), before.toStdString());

        std::vector<Write> refused = writes;
        refused.push_back({HKEY_CLASSES_ROOT, "a]b", "", text("x")});
        EXPECT_FALSE(SetValues(refused));
        EXPECT_EQ(testsupport::fileBytes(storePath()).toStdString(), before.toStdString());
    }
}

} // namespace
