#include "model/number_text.h"

#include <gtest/gtest.h>

#include <limits>

#include "model/items.h"

namespace quorvel {
namespace {

TEST(NumberText, SinglesTakeTheShortestFormOfAtMostSevenDigits) {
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
        EXPECT_NEAR(back, value, std::abs(value) * 1e-6F) << text;
    }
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

} // namespace
} // namespace quorvel
