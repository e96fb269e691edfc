/*
 * Checks the numeric helpers: rounding, single precision, text parsing and formatting. It also
 * checks the random source: its fixed default seed, its replacement by an injected function, and
 * batch draws that continue the one-by-one sequence at every processor level.
 */
#include "platform/forms/Numbers.h"
#include "platform/forms/Random.h"

#include "tests/support/CpuLevels.h"

#include <gtest/gtest.h>

#include <vector>

using namespace forms;

TEST(Numbers, RoundHalfToEven)
{
    // Halves go to the even neighbour, so 2.5 gives 2 and -1.5 gives -2. Values beyond int
    // saturate; the lowest bound is written as -2147483647 - 1 because 2147483648 alone does not
    // fit an int.
    const struct { double in; int out; } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {2.5001, 3}, {1e12, 2147483647}, {-1e12, -2147483647 - 1},
    };
    for (auto c : cases)
        EXPECT_EQ(roundEven(c.in), c.out) << c.in;
    // roundByte clamps to 0..255 after rounding: 255.5 rounds to 256 and is held at 255, while
    // 127.5 goes to the even 128.
    EXPECT_EQ(roundByte(255.5), 255);
    EXPECT_EQ(roundByte(-3), 0);
    EXPECT_EQ(roundByte(127.5), 128);
    EXPECT_EQ(roundEven16(40000), 32767);
}

TEST(Numbers, SinglePrecisionRoundsOnce)
{
    EXPECT_EQ(single(0.1), static_cast<double>(0.1f));
    EXPECT_NE(single(0.1), 0.1);
}

TEST(Numbers, LeadingNumber)
{
    // Only the longest numeric prefix after leading spaces counts: "1e" gives 1 because an
    // exponent needs digits, and "-" and "" give 0.
    const struct { const char *in; double out; } cases[] = {
        {"12abc", 12}, {"  -3.5e2x", -350}, {"abc", 0}, {"", 0}, {"+7", 7}, {".5", 0.5}, {"1e", 1}, {"3.", 3}, {"-", 0},
    };
    for (auto c : cases)
        EXPECT_DOUBLE_EQ(leadingNumber(c.in), c.out) << c.in;
}

TEST(Numbers, ParseForSettings)
{
    bool ok = true;
    for (const char *no : {"ERROR", "nan", "NaN", "-nan", "inf", "-inf", "Infinity", "1e999", ""}) {
        // ok is set to true before each input so that a false afterwards comes from this input;
        // each one also makes parseNumber return 0.
        ok = true;
        EXPECT_EQ(parseNumber(QString::fromLatin1(no), &ok), 0) << no;
        EXPECT_FALSE(ok) << no;
        parseBoolean(QString::fromLatin1(no), &ok);
        EXPECT_FALSE(ok) << no;
    }
    EXPECT_EQ(parseNumber(" 42 ", &ok), 42);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(parseBoolean("True", &ok));
    EXPECT_FALSE(parseBoolean("false", &ok));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(parseBoolean("-1", &ok));
    parseBoolean("maybe", &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(numberText(15), "15");
    EXPECT_EQ(numberText(-2), "-2");
    EXPECT_EQ(numberText(0.5), "0.5");
}

TEST(Random, FixedSeedAndInjectable)
{
    // An empty function restores the built-in generator from its fixed seed, so two resets give
    // the same draws.
    setRandomSource({});
    const float a = Rnd(), b = Rnd();
    setRandomSource({});
    EXPECT_EQ(Rnd(), a);
    EXPECT_EQ(Rnd(), b);
    for (int i = 0; i < 10000; ++i) {
        const float v = Rnd();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
    }
    setRandomSource([] { return 0.25f; });
    EXPECT_EQ(Rnd(), 0.25f);
    setRandomSource({});
}

// At every processor level.
TEST(Random, ManyAtOnceContinueTheSequence)
{
    for (const gdi::CpuLevel cpu : testsupport::cpuLevels()) {
        // The forced level lasts for this loop body, so every draw below runs at that level.
        testsupport::ForcedCpuLevel forced(cpu);
        SCOPED_TRACE(testsupport::cpuLevelName(cpu));
        // Drawn at once, then one by one: the same values as one by one throughout.
        setRandomSource({});
        std::vector<float> single(1003);
        for (float &v : single)
            v = Rnd();
        setRandomSource({});
        std::vector<float> batch(1000);
        Rnd(batch.data(), batch.size());
        batch.push_back(Rnd());
        batch.resize(1003);
        Rnd(batch.data() + 1001, 2);
        EXPECT_EQ(batch, single);
        // Batches of every length around the generator's four and eight chains,
        // in turn.
        const size_t lengths[] = {0, 1, 3, 4, 5, 6, 7, 8, 9, 11, 15, 16, 17, 20, 23, 1001, 2, 16};
        setRandomSource({});
        single.clear();
        for (size_t n : lengths)
            for (size_t i = 0; i < n; ++i)
                single.push_back(Rnd());
        setRandomSource({});
        batch.clear();
        for (size_t n : lengths) {
            batch.resize(batch.size() + n);
            Rnd(batch.data() + batch.size() - n, n);
        }
        EXPECT_EQ(batch, single);
        int calls = 0;
        // The injected source is called once per element, in order, so a batch of two gets 1/8
        // then 2/8.
        setRandomSource([&calls] { return float(++calls) / 8.0f; });
        float two[2];
        Rnd(two, 2);
        EXPECT_EQ(two[0], 0.125f);
        EXPECT_EQ(two[1], 0.25f);
        setRandomSource({});
    }
}
