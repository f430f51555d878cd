/*
 * Checks the decimal separator logic without a window: a settings store in memory holds the
 * remembered value, and a fake stands in for the system's separator. A test seeds one or both,
 * calls RefreshWindow, Save or Set, and compares the returned outcome with what was written on
 * either side. Many tests refresh first, because saving the current setting takes the separator
 * read at the last refresh, not the one in force. The final test feeds raw UTF-8 bytes to
 * IsOneCharacter, the rule behind the custom values.
 */
#include "decimal/decimal_logic.h"

#include <gtest/gtest.h>

#include "tests/decimal/decimal_printers.h"
#include "tests/decimal/fake_regional_settings.h"
#include "tests/support/test_support.h"

namespace quorvel {
namespace {

using test::FakeRegionalSettings;
using test::MemorySettingsStore;

const Message kInvalid{"Invalid Character", "", MessageIcon::Error};

class DecimalLogicTest : public ::testing::Test {
protected:
    // A store that already remembers saved, with the system using current.
    void Remembered(const std::string& saved) {
        // A nonzero Flag is what keeps RefreshWindow from replacing the seeded value with the
        // current one. Both entries go straight into values, so store.writes stays empty and shows
        // what the logic wrote itself.
        store.values[{"LocaleSettings", "Flag"}] = "1";
        store.values[{"LocaleSettings", "Decimal"}] = saved;
    }

    // The fallback text tells a key that was not written from one stored as an empty string.
    std::string Stored(const std::string& key) const { return store.Get("LocaleSettings", key, "<absent>"); }

    MemorySettingsStore store;
    FakeRegionalSettings regional{","};
    // Declared last because it is built on the two members above, which must exist before it and
    // outlive it.
    DecimalLogic logic{store, regional};
};

TEST_F(DecimalLogicTest, FirstRunRemembersTheSeparatorFound) {
    EXPECT_EQ(logic.RefreshWindow(), (WindowReset{",", ","}));
    // The comparison is of an ordered list, so Flag has to be written before Decimal, and nothing
    // may be written twice.
    EXPECT_EQ(store.writes, (std::vector<std::string>{"LocaleSettings/Flag=1", "LocaleSettings/Decimal=,"}));
    EXPECT_EQ(logic.gCurrentDecimal(), ",");
    EXPECT_EQ(logic.gSavedDecimal(), ",");
    EXPECT_EQ(regional.readFrom, std::vector<LocaleId>{regional.locale});
}

TEST_F(DecimalLogicTest, LaterRunsKeepTheRememberedSeparator) {
    Remembered(";");
    EXPECT_EQ(logic.RefreshWindow(), (WindowReset{",", ";"}));
    EXPECT_TRUE(store.writes.empty());
}

TEST_F(DecimalLogicTest, FlagDecidesWhetherAnythingIsRemembered) {
    struct Case {
        std::string flag;
        bool remembersAgain;
    };
    // The whole text must be a nonzero number, blanks at its ends aside: " 1 " and "-3" keep ";",
    // while "1x" and "1 2" do not count as numbers. 32767 passes and 32768 does not, the upper
    // edge of a signed 16-bit integer.
    const Case cases[] = {
        {"0", true},     {"1", false},  {" 1 ", false}, {"-3", false}, {"32767", false},
        {"32768", true}, {"abc", true}, {"1x", true},   {"", true},    {"+1", false},
        {"+", true},     {"+-1", true}, {"1 2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("Flag \"" + c.flag + "\"");
        // A fresh store and logic for every case, since a run that remembers again writes to its
        // store and would spoil the next case.
        MemorySettingsStore fresh;
        fresh.values[{"LocaleSettings", "Flag"}] = c.flag;
        fresh.values[{"LocaleSettings", "Decimal"}] = ";";
        DecimalLogic run{fresh, regional};
        EXPECT_EQ(run.RefreshWindow().saved, c.remembersAgain ? "," : ";");
        EXPECT_EQ(fresh.writes.empty(), !c.remembersAgain);
    }
}

TEST_F(DecimalLogicTest, SetDotThenRestoreSavedReturnsToTheRememberedSeparator) {
    logic.RefreshWindow();

    EXPECT_EQ(logic.Set(SetOption::Dot, ""), HandlerOutcome(WindowReset{".", ","}));
    EXPECT_EQ(regional.decimal, ".");

    EXPECT_EQ(logic.Set(SetOption::RestoreSaved, ""), HandlerOutcome(WindowReset{",", ","}));
    EXPECT_EQ(regional.decimal, ",");
    const std::vector<std::pair<LocaleId, std::string>> writes{{regional.locale, "."},
                                                               {regional.locale, ","}};
    // Restoring is an ordinary write to the same locale, so both steps appear here, in order.
    EXPECT_EQ(regional.writes, writes);
}

TEST_F(DecimalLogicTest, SaveCurrentSettingAfterSettingADotRemembersTheDot) {
    logic.RefreshWindow();
    logic.Set(SetOption::Dot, "");

    EXPECT_EQ(logic.Save(SaveOption::CurrentSetting, ""), HandlerOutcome(WindowReset{".", "."}));
    EXPECT_EQ(Stored("Decimal"), ".");
    EXPECT_EQ(Stored("Flag"), "1");

    // Puts a comma back in force, so that the dot returned below can come from nowhere but the
    // remembered value.
    regional.decimal = ",";
    EXPECT_EQ(logic.Set(SetOption::RestoreSaved, ""), HandlerOutcome(WindowReset{".", "."}));
}

TEST_F(DecimalLogicTest, SaveCurrentSettingSavesTheValueOfTheLastRefresh) {
    logic.RefreshWindow();
    regional.decimal = "'"; // changed behind the window's back
    // The refresh read ",", so that is what gets saved; the reset then rereads the system and
    // reports "'" as current. The text "x" is ignored because the option is not Custom.
    EXPECT_EQ(logic.Save(SaveOption::CurrentSetting, "x"), HandlerOutcome(WindowReset{"'", ","}));
    EXPECT_EQ(Stored("Decimal"), ",");
}

TEST_F(DecimalLogicTest, SetOptionsWriteTheirSeparator) {
    struct Case {
        std::optional<SetOption> option;
        std::string custom;
        std::string written;
    };
    // The text "ignored" would show up in the writes if an option other than Custom used it.
    const Case cases[] = {
        {std::nullopt, "ignored", "."}, // nothing selected counts as Dot
        {SetOption::Dot, "ignored", "."},
        {SetOption::Comma, "ignored", ","},
        {SetOption::RestoreSaved, "ignored", ";"},
        {SetOption::Custom, "'", "'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("written " + c.written);
        Remembered(";");
        // No case writes "#", so a current value equal to c.written proves that the write took
        // place.
        regional.decimal = "#";
        regional.writes.clear();
        EXPECT_EQ(logic.Set(c.option, c.custom), HandlerOutcome(WindowReset{c.written, ";"}));
        EXPECT_EQ(regional.writes,
                  (std::vector<std::pair<LocaleId, std::string>>{{regional.locale, c.written}}));
    }
}

TEST_F(DecimalLogicTest, RefusedRestoreOfAnEmptyValueShowsWhatIsInForce) {
    Remembered("");
    logic.RefreshWindow();
    // The empty text does reach the system, as the recorded write shows, but "," stays in force.
    // The outcome is a plain WindowReset without a message, unlike the refusal with a reason in
    // the next test.
    EXPECT_EQ(logic.Set(SetOption::RestoreSaved, ""), HandlerOutcome(WindowReset{",", ""}));
    EXPECT_EQ(regional.writes, (std::vector<std::pair<LocaleId, std::string>>{{regional.locale, ""}}));
}

TEST_F(DecimalLogicTest, ASetTheSystemRefusesSaysWhyAndShowsTheSeparatorInForce) {
    logic.RefreshWindow();
    regional.refusal = "Access denied";
    const Message why{"The decimal separator was not changed: Access denied.", "", MessageIcon::Error};
    // The first element names std::pair so that the type of the list can be deduced; the second,
    // in bare braces, is converted to it.
    for (const auto& [option, custom] :
         {std::pair{SetOption::Dot, std::string()}, {SetOption::Custom, std::string(";")}}) {
        SCOPED_TRACE(custom);
        EXPECT_EQ(logic.Set(option, custom), HandlerOutcome(SetRefused{WindowReset{",", ","}, why}));
    }
    EXPECT_EQ(regional.decimal, ",");
    EXPECT_EQ(Stored("Decimal"), ",") << "the remembered separator is no business of the refusal";
}

TEST_F(DecimalLogicTest, CustomValuesOfOtherThanOneCharacterAreRefusedWithoutWriting) {
    logic.RefreshWindow();
    // The refresh has already written Flag and Decimal, so the check compares with this copy
    // instead of expecting an empty list.
    const auto writesBefore = store.writes;
    // " ," shows that blanks are not trimmed away, and the last text is two middle dots, four
    // bytes but two characters.
    for (const std::string text : {"", "ab", "..", ",,", " ,", "\xC2\xB7\xC2\xB7"}) {
        SCOPED_TRACE("custom \"" + text + "\"");
        EXPECT_EQ(logic.Save(SaveOption::Custom, text),
                  HandlerOutcome(CustomRefused{kInvalid, CustomBox::CustomSave}));
        EXPECT_EQ(logic.Set(SetOption::Custom, text),
                  HandlerOutcome(CustomRefused{kInvalid, CustomBox::CustomSet}));
    }
    EXPECT_EQ(store.writes, writesBefore);
    EXPECT_TRUE(regional.writes.empty());
    EXPECT_EQ(regional.decimal, ",");
}

TEST_F(DecimalLogicTest, AnySingleCharacterPassesAsACustomValue) {
    logic.RefreshWindow();
    // ASCII, a middle dot, an Arabic comma, the Arabic decimal separator, a euro sign, a
    // character beyond the first plane.
    for (const std::string text :
         {"x", "\xC2\xB7", "\xD8\x8C", "\xD9\xAB", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}) {
        SCOPED_TRACE("custom \"" + text + "\"");
        // Save leaves the separator in force alone, so current is still the one set in the round
        // before, or "," in the first round.
        EXPECT_EQ(logic.Save(SaveOption::Custom, text),
                  HandlerOutcome(WindowReset{logic.gCurrentDecimal(), text}));
        EXPECT_EQ(Stored("Decimal"), text);
        EXPECT_EQ(logic.Set(SetOption::Custom, text), HandlerOutcome(WindowReset{text, text}));
        EXPECT_EQ(regional.decimal, text);
    }
}

TEST_F(DecimalLogicTest, ALongerSeparatorIsSavedWholeButCannotBeEnteredAsCustom) {
    Remembered(",");
    regional.decimal = "<>";
    EXPECT_EQ(logic.RefreshWindow(), (WindowReset{"<>", ","}));
    // The limit of one character applies to typed text, not to what the system reports, so "<>" is
    // saved whole here and refused as Custom below.
    EXPECT_EQ(logic.Save(SaveOption::CurrentSetting, ""), HandlerOutcome(WindowReset{"<>", "<>"}));
    EXPECT_EQ(Stored("Decimal"), "<>");
    EXPECT_EQ(logic.Save(SaveOption::Custom, "<>"),
              HandlerOutcome(CustomRefused{kInvalid, CustomBox::CustomSave}));
}

TEST(IsOneCharacterTest, CountsWellFormedCodePoints) {
    struct Case {
        std::string text;
        bool one;
    };
    // One well-formed code point passes, however many bytes it takes. The NUL case is built with a
    // length because the literal "\0" would convert to an empty string.
    const Case cases[] = {
        {"", false},
        {".", true},
        {std::string(1, '\0'), true},
        {"\xC2\xB7", true},          // U+00B7
        {"\xEF\xBF\xBD", true},      // U+FFFD
        {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF
        {"\xC2", false},             // cut short
        {"\xB7", false},             // a continuation byte alone
        {"\xC0\xAE", false},         // an overlong "."
        {"\xE0\x80\xAE", false},     // an overlong "."
        {"\xED\xA0\x80", false},     // a surrogate
        {"\xF4\x90\x80\x80", false}, // past U+10FFFF
        {"\xC2\xB7.", false},
        {"e\xCC\x81", false}, // a letter and a combining accent are two code points
    };
    for (const Case& c : cases) {
        // PrintToString escapes the bytes, which keeps broken UTF-8 readable in a failure.
        SCOPED_TRACE(::testing::PrintToString(c.text));
        EXPECT_EQ(IsOneCharacter(c.text), c.one);
    }
}

} // namespace
} // namespace quorvel
