/*
 * Tests the text made from singles, integers and pixel heights. SingleText is held to fixed
 * strings, to reading back through ParseNumberItem, to snprintf's %.7G on random decimals, and to
 * ReferenceSingleText on the bit patterns that ChosenPatterns collects. The random engines have
 * fixed seeds, so a failing draw comes again on the next run with the same library.
 */
#include "model/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "model/items.h"
#include "tests/support/reference_single_text.h"

namespace quorvel {
namespace {

TEST(NumberText, SinglesTakeTheShortestFormOfAtMostSevenDigits) {
    // The exponent form starts at 1E+07 and at 1E-05, and minus zero loses its sign. Singles lie 1
    // apart near ten million, so 9999999.5F is already 10000000 before any text is made.
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.5F, "0.5"},
        {-0.25F, "-0.25"},
        {1.0F, "1"},
        {0.0F, "0"},
        {-0.0F, "0"},
        {1.234568E+07F, "1.234568E+07"},
        {12345678.0F, "1.234568E+07"},
        {1E-05F, "1E-05"},
        {0.0001F, "0.0001"},
        {1234567.0F, "1234567"},
        {10000000.0F, "1E+07"},
        {std::numeric_limits<float>::max(), "3.402823E+38"},
        {0.1F, "0.1"},
        {1.0F / 3.0F, "0.3333333"},
        {-2.0F / 3.0F, "-0.6666667"},
        {9999999.5F, "1E+07"},
        {100.25F, "100.25"},
        {1e-40F, "1E-40"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SingleText(c.value), c.text) << c.text;
}

TEST(NumberText, WrittenSinglesReadBackWithinSevenDigits) {
    for (const float value : {0.1F, 1.0F / 3.0F, 123456.7F, -9.876543E-12F, 3.0e38F, 7.0F}) {
        const std::string text = SingleText(value);
        float back = 0.0F;
        ASSERT_EQ(ParseNumberItem(Item{text, false}, back), NumberParse::Ok) << text;
        // Rounding to seven digits moves a value by at most 5 parts in ten million, so 1e-6 leaves
        // room for the rounding of the read as well.
        EXPECT_NEAR(back, value, std::abs(value) * 1e-6F) << text;
    }
}

TEST(NumberText, AgreesWithSevenDigitPrintfOrIsShorterAndExact) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> mantissa(1, 9999999);
    std::uniform_int_distribution<int> exponent(-50, 38);
    for (int i = 0; i < 200000; ++i) {
        const std::string decimal =
            std::to_string(mantissa(random)) + "e" + std::to_string(exponent(random) - 6);
        // from_chars leaves its target alone when the number is out of range, so a draw such as
        // 9999999e32 stays 0 and is skipped below.
        float value = 0;
        std::from_chars(decimal.data(), decimal.data() + decimal.size(), value);
        if (!std::isfinite(value) || value == 0.0F)
            continue;
        char printed[64];
        std::snprintf(printed, sizeof printed, "%.7G", static_cast<double>(value));
        const std::string text = SingleText(value);
        if (text == printed)
            continue;
        // Otherwise only a shorter text that reads back as the very same single will do.
        float back = 0;
        // 1e-40F shows the allowed difference: printf gives 9.999946E-41, while 1E-40 is shorter
        // and reads back as the same subnormal.
        ASSERT_EQ(ParseNumberItem(Item{text, false}, back), NumberParse::Ok) << text;
        EXPECT_EQ(back, value) << decimal << ": " << text << " against " << printed;
        EXPECT_LT(text.size(), std::string(printed).size())
            << decimal << ": " << text << " against " << printed;
        EXPECT_EQ(text.find('E') == std::string::npos, std::string(printed).find('E') == std::string::npos)
            << decimal << ": " << text << " against " << printed;
    }
}

// Bit patterns where a fast way to the digits could slip: near ties of the seventh digit, at
// the ends of the exponent form and of each decade and binade, subnormals, and a broad sweep.
std::vector<std::uint32_t> ChosenPatterns() {
    std::vector<std::uint32_t> patterns;
    // Adds 2 * reach + 1 neighbouring patterns, with the sign dropped. Near zero the unsigned
    // subtraction wraps to NaN patterns, which the comparing test passes over as it does infinity.
    auto around = [&](float value, std::uint32_t reach) {
        const auto bits = std::bit_cast<std::uint32_t>(std::fabs(value));
        for (std::uint32_t d = 0; d <= 2 * reach; ++d)
            patterns.push_back(bits - reach + d);
    };
    // Unlike from_chars, strtof gives infinity on overflow, so 9.9999995e38 still brings in the 64
    // largest finite singles below it.
    auto single = [](const std::string& text) { return std::strtof(text.c_str(), nullptr); };
    for (int e = -44; e <= 38; ++e) {
        around(single("1e" + std::to_string(e)), 64);         // powers of ten
        around(single("9.9999995e" + std::to_string(e)), 64); // where seven nines round up
        around(single("1.0000005e" + std::to_string(e)), 64);
    }
    for (int b = -149; b <= 127; ++b)
        around(std::ldexp(1.0F, b), 16); // powers of two: lopsided intervals
    for (std::uint32_t bits = 0; bits < (1U << 16); ++bits)
        patterns.push_back(bits); // the smallest subnormals
    std::mt19937 random(11);
    // Seven-digit decimals and their neighbours, as models hold them, and ties of an eighth.
    std::uniform_int_distribution<int> mantissa(1000000, 9999999);
    std::uniform_int_distribution<int> exponent(-45, 38);
    for (int i = 0; i < 400000; ++i) {
        const std::string seven =
            std::to_string(mantissa(random)) + "e" + std::to_string(exponent(random) - 6);
        // The added 5 is an eighth digit and the exponent drops by one more to keep the scale:
        // 1234567 with exponent 0 becomes 12345675e-7, or 1.2345675.
        const std::string tie =
            std::to_string(mantissa(random)) + "5e" + std::to_string(exponent(random) - 7);
        for (const std::string& text : {seven, tie}) {
            float value = 0;
            std::from_chars(text.data(), text.data() + text.size(), value);
            around(value, 1);
        }
    }
    // The counter needs 64 bits, as one of 32 would wrap before reaching the bound. Finite
    // negative values come from this sweep alone.
    for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 32); bits += 1543)
        patterns.push_back(static_cast<std::uint32_t>(bits)); // a sweep of everything
    return patterns;
}

TEST(NumberText, MatchesTheFormerTextForEveryChosenPattern) {
    const std::vector<std::uint32_t> patterns = ChosenPatterns();
    // The lists hold about 5.29 million patterns; without the random decimals or without the sweep
    // they would fall below this floor.
    ASSERT_GT(patterns.size(), 4000000U);
    std::size_t differ = 0;
    for (const std::uint32_t bits : patterns) {
        const auto value = std::bit_cast<float>(bits);
        if (!std::isfinite(value))
            continue;
        const std::string expected = test::ReferenceSingleText(value);
        const std::string text = SingleText(value);
        // Every mismatch is counted, but only the first ten are printed.
        if (text != expected && ++differ <= 10)
            ADD_FAILURE() << std::hex << bits << ": " << text << " against " << expected;
    }
    EXPECT_EQ(differ, 0U);
}

TEST(NumberText, IntegersAndPixelHeight) {
    std::string out;
    AppendInteger(out, -32768);
    out += ' ';
    AppendInteger(out, 7);
    out += ' ';
    AppendPixelHeight(out, 50.0F);
    out += ' ';
    AppendPixelHeight(out, 2.5F);
    out += ' ';
    AppendPixelHeight(out, -0.0F);
    EXPECT_EQ(out, "-32768 7 50.000000 2.500000 0.000000");
}

// Heights that six decimals round to zero lose their sign; those that stay apart from zero keep it.
TEST(NumberText, PixelHeightNearZero) {
    // -0.0000005F is stored just nearer to zero than its decimal, so it rounds to zero and is no
    // tie.
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {-0.0000004F, "0.000000"},  {-1e-45F, "0.000000"},   {-0.0000005F, "0.000000"},
        {-0.0000006F, "-0.000001"}, {-0.000001F, "-0.000001"}, {0.0000004F, "0.000000"},
        {-0.25F, "-0.250000"},      {-10.0F, "-10.000000"},
    };
    for (const auto& c : cases) {
        std::string out;
        AppendPixelHeight(out, c.value);
        EXPECT_EQ(out, c.text) << c.value;
    }
}

} // namespace
} // namespace quorvel
