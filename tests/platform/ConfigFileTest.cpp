/*
 * Checks the config helpers against a throwaway program folder. Each test that reads or writes
 * makes a testsupport::ProgramFolder first, and the file written there is read back as config.ini.
 * Keys that were never written read as the string "ERROR", which isMissing accepts.
 */
#include "tests/support/TestSupport.h"
#include "platform/profile/ConfigFile.h"

#include <gtest/gtest.h>

using namespace config;

TEST(ConfigFile, AddBackslash)
{
    EXPECT_EQ(AddBackslash(""), "/");
    EXPECT_EQ(AddBackslash("/a/b"), "/a/b/");
    EXPECT_EQ(AddBackslash("/a/b/"), "/a/b/");
}

TEST(ConfigFile, MissingKeyReadsError)
{
    testsupport::ProgramFolder folder;
    EXPECT_EQ(ReadConfigValue(kSection, keys::atob), "ERROR");
    EXPECT_TRUE(isMissing(ReadConfigValue(kSection, keys::Filter)));
}

TEST(ConfigFile, WinStateAndWinstateAreOneEntry)
{
    testsupport::ProgramFolder folder;
    EXPECT_TRUE(WriteConfigValue("2", keys::winstate));
    // WinState and winstate name one key: the second write replaces the first, and the file holds
    // a single lowercase entry.
    EXPECT_TRUE(WriteConfigValue("1", keys::WinState));
    EXPECT_EQ(ReadConfigValue(kSection, "winstate"), "1");
    EXPECT_EQ(folder.read("config.ini"), "[QX-FLOWPOST]\nwinstate=1\n");
}

TEST(ConfigFile, LongValueComesBackCutTo254)
{
    testsupport::ProgramFolder folder;
    // 300 characters go in, but a read gives back only the first 254.
    EXPECT_TRUE(WriteConfigValue(QString(300, 'a'), keys::atob));
    EXPECT_EQ(ReadConfigValue(kSection, keys::atob), QString(254, 'a'));
}

TEST(ConfigFile, RemoveKey)
{
    testsupport::ProgramFolder folder;
    EXPECT_TRUE(WriteConfigValue("8", keys::Filter));
    EXPECT_TRUE(WriteConfigValue("0", keys::WinState));
    // Removing one key leaves the others in the section untouched.
    EXPECT_TRUE(RemoveConfigValue(keys::Filter));
    EXPECT_EQ(ReadConfigValue(kSection, keys::Filter), "ERROR");
    EXPECT_EQ(ReadConfigValue(kSection, keys::WinState), "0");
}

TEST(ConfigFile, TypeKeys)
{
    const char *expected[] = {"tif", "psd", "pcx", "png", "pcd", "jpg", "gif", "bmp", "emf", "tga"};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(keys::typeKey(i), expected[i]);
}
