#include "model/items.h"

#include <bit>
#include <memory>

#include "model/item_blocks.h"
#include "model/write_steps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace quorvel {
namespace {

struct Lexed {
    std::string text;
    bool quoted;
    bool operator==(const Lexed&) const = default;
};

std::vector<Lexed> Lex(std::string_view bytes) {
    ItemStream stream(bytes);
    std::vector<Lexed> items;
    Item item;
    while (stream.Next(item))
        items.push_back({std::string(item.text), item.quoted});
    return items;
}

TEST(ItemStream, CommasAndEveryKindOfLineEndSeparateItems) {
    const std::vector<Lexed> expected = {
        {"4", false}, {"2", false}, {"a", false}, {"b", false}, {"c", false}};
    EXPECT_EQ(Lex("4,2\r\na\rb\nc"), expected);
    EXPECT_EQ(Lex("4,2\r\na\rb\nc\r\n"), expected);
}

TEST(ItemStream, EmptyItemsBetweenCommasAndOnBlankLines) {
    EXPECT_EQ(Lex("1,,2\r\n\r\n3"),
              (std::vector<Lexed>{{"1", false}, {"", false}, {"2", false}, {"", false}, {"3", false}}));
    // A final separator ends the data: no empty item follows it.
    EXPECT_EQ(Lex("1,"), (std::vector<Lexed>{{"1", false}}));
    EXPECT_TRUE(Lex("").empty());
}

TEST(ItemStream, QuotedItemsKeepCommasAndLeadingSpacesAreSkipped) {
    EXPECT_EQ(Lex("  \"a, b\" ,  x y  ,\"\"\r\n"),
              (std::vector<Lexed>{{"a, b", true}, {"x y", false}, {"", true}}));
    // An unclosed quote ends at the line end rather than swallowing the file.
    EXPECT_EQ(Lex("\"open\r\nnext"), (std::vector<Lexed>{{"open", true}, {"next", false}}));
}

TEST(ItemStream, CountsLinesOfTheItemTaken) {
    ItemStream stream("a\r\nb\nc\rd,e");
    Item item;
    std::vector<std::size_t> lines;
    while (stream.Next(item))
        lines.push_back(stream.Line());
    EXPECT_EQ(lines, (std::vector<std::size_t>{1, 2, 3, 4, 4}));
}

struct IntegerCase {
    const char* text;
    bool quoted;
    bool ok;
    std::int16_t value;
};

TEST(ItemKinds, IntegerItems) {
    const IntegerCase cases[] = {
        {"0", false, true, 0},
        {"-32768", false, true, -32768},
        {"32767", false, true, 32767},
        {"+5", false, true, 5},
        {"32768", false, false, 0},
        {"40000", false, false, 0},
        {"-32769", false, false, 0},
        {"1.0", false, false, 0},
        {"1E2", false, false, 0},
        {"", false, false, 0},
        {"12", true, false, 0},
        {"-", false, false, 0},
        {"00012", false, true, 12},
        {"99999999999999", false, false, 0},
        // Leading zeros at any length.
        {"0000000000001", false, true, 1},
        {"-000000000000032768", false, true, -32768},
        {"0000000000000000000000", false, true, 0},
        {"000000000000032768", false, false, 0},
    };
    for (const auto& c : cases) {
        std::int16_t value = 0;
        EXPECT_EQ(ParseIntegerItem(Item{c.text, c.quoted}, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

struct NumberCase {
    std::string text;
    bool quoted;
    NumberParse result;
    float value;
};

TEST(ItemKinds, NumberItems) {
    const NumberCase cases[] = {
        {"1.5", false, NumberParse::Ok, 1.5F},
        {"-0.25", false, NumberParse::Ok, -0.25F},
        {"40000", false, NumberParse::Ok, 40000.0F},
        {"1.234568E+07", false, NumberParse::Ok, 1.234568E+07F},
        {"1e-05", false, NumberParse::Ok, 1e-05F},
        {".5", false, NumberParse::Ok, 0.5F},
        {"+2", false, NumberParse::Ok, 2.0F},
        {"", false, NumberParse::Ok, 0.0F},       // an empty item reads as 0
        {"2.5", true, NumberParse::Ok, 2.5F},     // quoted text that reads as a number
        {"", true, NumberParse::NotNumber, 0.0F}, // but quoted empty text does not
        {"abc", false, NumberParse::NotNumber, 0.0F},
        {"1,5", false, NumberParse::NotNumber, 0.0F},
        {"inf", false, NumberParse::NotNumber, 0.0F},
        {"nan", false, NumberParse::NotNumber, 0.0F},
        {"1e", false, NumberParse::NotNumber, 0.0F},
        {"3.4028235E+38", false, NumberParse::Ok, 3.4028235E+38F},
        {"3.5E+38", false, NumberParse::TooLarge, 0.0F},
        {"-1e400", false, NumberParse::TooLarge, 0.0F},
        {"1e-50", false, NumberParse::Ok, 0.0F}, // too small for a single is zero
        // ...and so is a number too small for a double, in any form.
        {"1E-331", false, NumberParse::Ok, 0.0F},
        {"0." + std::string(330, '0') + "1", false, NumberParse::Ok, 0.0F},
        {"-0." + std::string(330, '0') + "1E+2", false, NumberParse::Ok, 0.0F},
        {"0.001E-99999999999999999999", false, NumberParse::Ok, 0.0F},
        // A number too large for a double is too large, even with a minus in its exponent.
        {"1" + std::string(400, '0') + "E-10", false, NumberParse::TooLarge, 0.0F},
        {"0.01E+99999999999999999999", false, NumberParse::TooLarge, 0.0F},
    };
    for (const auto& c : cases) {
        float value = -99.0F;
        EXPECT_EQ(ParseNumberItem(Item{c.text, c.quoted}, value), c.result) << c.text;
        if (c.result == NumberParse::Ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// The typed items of one block, as the fast paths give them.
std::vector<std::pair<TypedItem, std::string>> Typed(std::string_view text) {
    ItemBlock block;
    block.capacity = text.size() + kBlockPadding;
    block.text = std::make_unique<char[]>(block.capacity);
    block.size = text.size();
    std::copy(text.begin(), text.end(), block.text.get());
    std::fill_n(block.text.get() + block.size, kBlockPadding, '\n');
    TypeItems(block);
    std::vector<std::pair<TypedItem, std::string>> items;
    for (std::size_t i = 0; i < block.count; ++i) {
        ItemStream stream(block.Text().substr(block.ItemOffset(i)));
        Item item;
        stream.Next(item);
        items.emplace_back(TypedItem{block.kinds[i], block.values[i]}, std::string(item.text));
    }
    return items;
}

// Every item of the text typed in a block as the general rules judge it alone.
void ExpectTypedAsGeneral(const std::string& text) {
    ItemStream general(text);
    Item item;
    const auto typed = Typed(text);
    std::size_t i = 0;
    while (general.Next(item)) {
        ASSERT_LT(i, typed.size());
        const TypedItem expected = Classify(item);
        const TypedItem& got = typed[i].first;
        EXPECT_EQ(got.kinds & ~kEndsLine, expected.kinds) << typed[i].second;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(got.value), std::bit_cast<std::uint32_t>(expected.value))
            << typed[i].second;
        EXPECT_EQ(typed[i].second, item.text);
        ++i;
    }
    EXPECT_EQ(i, typed.size());
}

TEST(ItemKinds, TypedBlocksJudgeEveryItemAsTheGeneralRulesDo) {
    std::string manyItems; // past a few kept offsets, each item of another kind than the last
    for (int i = 0; i < 40; ++i)
        manyItems += "1.5,x,\"q, r\"\r\n-2,,v1\n 7 ,1e5x\r";
    const std::string texts[] = {
        manyItems,
        "1.5,-0.25\r\n+2\n.5\r3", // plain numbers with every separator
        "7",                      // the last item, with no separator after it
        "1.5 ,  2.5,\"3.5\",x,\"v1\",v1,V1",
        "1e,1e5x,1.,1.e5,-.5,--1,-,+,.,e5,1e-50,3.5E+38,-1e400,inf,nan,0x10,",
        ",,\r\n\r\n,", // empty items
        "1,5\r\n\r\n-0\r\n-0.0,+0,00012,-32768,32767,32768,-32769,000000000012,0000000000012",
        "3.4028235E+38,3.4028236E+38,1.17549435E-38,1E-45,1e-46,0.1,16777217,9007199254740993",
        "12345678901234567890,1234567890123456789,0.000000000000000000001,1e22,1e23,1E-22,1e+00005",
        "0.3333333,-0.6666667,1.234568E+07,1E-05,4.5e-10,7.038531e-26\t,\t8.589973e9",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        ExpectTypedAsGeneral(text);
    }
}

// The shapes that the shortest path takes and those just beyond it, with digits drawn at
// random (the same every run); and decimals on a midpoint between two singles and one unit of
// their last digit to either side, where only the longer way may round.
TEST(ItemKinds, ShortNumbersAreJudgedAsTheGeneralRulesDo) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> digit(0, 9);
    std::string text;
    for (const char* sign : {"", "-", "+"}) {
        for (int whole = 0; whole <= 9; ++whole) {
            for (int fraction = -1; fraction <= 10; ++fraction) { // -1: no point
                for (int n = 0; n < 40; ++n) {
                    text += sign;
                    for (int i = 0; i < whole; ++i)
                        text += static_cast<char>('0' + digit(random));
                    if (fraction >= 0)
                        text += '.';
                    for (int i = 0; i < fraction; ++i)
                        text += static_cast<char>('0' + digit(random));
                    text += n % 8 == 7 ? "\r\n" : ",";
                }
            }
        }
    }
    // Between 2^k and 2^(k+1) the singles lie 2^(k-23) apart; for k >= 16 their midpoints have
    // eight decimals at most. In hundred-millionths, (2^24 + 2j + 1) 2^(k-24) is one of them.
    for (int k = 16; k <= 23; ++k) {
        for (const std::uint64_t j : {0ULL, 1ULL, 2ULL, 12345ULL, (1ULL << 23) - 1}) {
            const std::uint64_t midpoint = ((1ULL << 24) + 2 * j + 1) * 100'000'000ULL >> (24 - k);
            for (const std::uint64_t at : {midpoint - 1, midpoint, midpoint + 1}) {
                const std::string fraction = std::to_string(100'000'000ULL + at % 100'000'000ULL).substr(1);
                text += std::to_string(at / 100'000'000ULL) + "." + fraction + ",-" +
                        std::to_string(at / 100'000'000ULL) + "." + fraction + "\r\n";
            }
        }
    }
    // Midpoints where the one multiplication lands a unit of a double off.
    text += "711558.65625,-711559.03125,711559.53125\r\n";
    ExpectTypedAsGeneral(text);
}

TEST(ItemKinds, TextItems) {
    EXPECT_TRUE(IsTextItem(Item{"BODY", false}));
    EXPECT_TRUE(IsTextItem(Item{"12", true}));
    EXPECT_TRUE(IsTextItem(Item{"", true}));
    EXPECT_FALSE(IsTextItem(Item{"12", false}));
    EXPECT_FALSE(IsTextItem(Item{"1e400", false})); // a number, even if too large
    EXPECT_FALSE(IsTextItem(Item{"", false}));
}

// A model's text as the writer gives it: parts of 31,250 vertices and as many faces, with
// the digits of positions, unit normals and texture coordinates (about 3.1 MB a part).
std::string WrittenModel(int parts) {
    SmfModel model;
    model.header = "C3DMODEL";
    model.version = 4;
    model.partCount = static_cast<std::int16_t>(parts);
    for (int p = 0; p < parts; ++p) {
        SmfPart& part = model.parts.emplace_back();
        part.name = "PART" + std::to_string(p + 1);
        part.vertexCount = 31250;
        part.frameCount = 1;
        part.faceCount = 31250;
        part.materialFactor = 1.0F;
        part.textureName = "body.bmp";
        SmfFrame& frame = part.frames.emplace_back();
        for (int v = 0; v < 31250; ++v) {
            const auto t = static_cast<float>(v * 7 + p) * 0.618034F;
            const float nx = std::sin(t);
            const float ny = std::cos(t) * 0.6F;
            frame.vertices.push_back(SmfVertex{std::fmod(t, 100.0F) - 50.0F, nx * 43.21F, ny * -17.3F, nx, ny,
                                               std::sqrt(std::max(0.0F, 1.0F - nx * nx - ny * ny)),
                                               std::fmod(t, 1.0F), std::fmod(t * 3.0F, 1.0F)});
        }
        for (int f = 0; f < 31250; ++f)
            part.faces.push_back(SmfFace{static_cast<std::int16_t>(f),
                                         static_cast<std::int16_t>((f * 13) % 31250),
                                         static_cast<std::int16_t>((f * 29) % 31250)});
    }
    return WriteModelText(model, WriteOptions{});
}

// The blocks of a read, their bytes and items, hold a tenth of the text at most, however
// the threads race: the blocks are counted, never timed.
TEST(ItemBlocks, WhatTheBlocksHoldStaysWithinATenthOfTheText) {
    const std::string six = WrittenModel(2);
    const std::string nine = WrittenModel(3);
    const std::string thirty = WrittenModel(10); // large enough for the wide window
    const struct {
        const std::string& text;
        unsigned threads; // 0: as the programs leave it
    } cases[] = {{six, 0}, {nine, 0}, {nine, 8}, {nine, 2}, {nine, 1}, {thirty, 0}};
    for (const auto& c : cases) {
        const unsigned threads = ReadThreads(c.threads, c.text.size());
        SCOPED_TRACE(testing::Message() << c.text.size() << " bytes, " << threads << " threads");
        MemorySource source(c.text);
        BlockStream blocks(source, threads, 0, {});
        std::size_t items = 0;
        std::uint64_t end = 0;
        while (const ItemBlock* block = blocks.Next()) {
            items += block->count;
            end = block->endOffset;
        }
        EXPECT_EQ(end, c.text.size());
        EXPECT_GT(items, c.text.size() / 10);
        EXPECT_LE(blocks.BlocksMade(), BlocksHeld(threads, c.text.size()));
        EXPECT_LE(blocks.HeldBytes(), c.text.size() / 10);
    }
}

} // namespace
} // namespace quorvel
