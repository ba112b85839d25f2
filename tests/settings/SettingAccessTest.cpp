/*
 * Checks the path of a setting from its stored bytes to the number the program uses. ReadSetting
 * gives a SettingValue holding either text or a 32-bit number, or the caller's default for kinds
 * it does not take; toSingle and toLong then turn that value into a float or a whole number, with
 * a default of their own to fall back on. The fixture tests put values in the store before reading
 * them, while the SettingAccessValuesTest cases convert values in memory and need no store.
 */
#include <gtest/gtest.h>

#include <string>

#include "settings/SettingAccess.h"
#include "settings/SettingValue.h"
#include "settings/SettingsSchema.h"
#include "support/StoreFixture.h"
#include "support/StoredNames.h"

using namespace platform;
using namespace settings;
using namespace testing_support;

namespace {

const QString Key = QStringLiteral("Software\\Kelderwyn Software\\Reader\\Main");

using SettingAccessTest = StoreFixture;

TEST_F(SettingAccessTest, SavedNumbersReadBackExactly) {
    for (const std::int32_t value : {0, 300, -300, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(SaveDwordSetting(HKEY_CURRENT_USER, Key, "MainLeft", value), 0);
        // The default is text, so a failed read would differ from the saved number even for 0.
        EXPECT_EQ(ReadSetting(HKEY_CURRENT_USER, Key, "MainLeft", QStringLiteral("0")),
                  SettingValue(value));
    }
}

TEST_F(SettingAccessTest, ReadSettingGivesTheStoredValueOrTheDefaultAsPassed) {
    const SettingValue textDefault = QStringLiteral("0");
    const SettingValue numberDefault = std::int32_t{8355};
    const struct {
        const char* what;
        DWORD type;
        // Most entries give their length because a plain literal would end at its first NUL.
        // Numbers are stored low byte first: 2C 01 is 44 + 256 = 300.
        std::string data;
        SettingValue expected;
    } cases[] = {
        {"negative number", REG_DWORD, std::string("\xD4\xFE\xFF\xFF", 4), std::int32_t{-300}},
        {"text of digits", REG_SZ, std::string("-15\0", 4), QStringLiteral("-15")},
        {"blanks before the NUL stay", REG_SZ, std::string("12  \0", 5), QStringLiteral("12  ")},
        {"no NUL: trailing blanks go", REG_SZ, "12  ", QStringLiteral("12")},
        {"cut at the first NUL", REG_SZ, std::string("ab\0cd\0", 6), QStringLiteral("ab")},
        {"empty text", REG_SZ, std::string("\0", 1), QString()},
        {"zero bytes", REG_SZ, "", QString()},
        {"UTF-8 text", REG_SZ, std::string("Z\xC3\xBCrich\0", 8), QStringLiteral("Zürich")},
        {"two-byte number", REG_DWORD, std::string("\x2C\x01", 2), std::int32_t{300}},
        {"eight-byte number", REG_DWORD, std::string(8, '\x01'), numberDefault},
        {"binary", REG_BINARY, "\x01\x02\x03\x04", numberDefault},
        {"expandable text", REG_EXPAND_SZ, std::string("x\0", 2), numberDefault},
    };
    for (const auto& entry : cases) {
        // Every pass overwrites the same name with raw bytes and a type of its own, which
        // SaveDwordSetting could not write.
        ASSERT_EQ(putValue(HKEY_CURRENT_USER, Key.toStdString(), "Value", entry.type, entry.data),
                  ERROR_SUCCESS);
        // The numeric default tells the two outcomes apart: empty text is a stored value and reads
        // as an empty string, while a kind or size that is not taken reads as 8355.
        EXPECT_EQ(ReadSetting(HKEY_CURRENT_USER, Key, "Value", numberDefault), entry.expected)
            << entry.what;
    }

    // A missing name and a missing key both give the default in its own type, text or number.
    EXPECT_EQ(ReadSetting(HKEY_CURRENT_USER, Key, "Missing", textDefault), textDefault);
    EXPECT_EQ(ReadSetting(HKEY_CURRENT_USER, Key + "\\Missing", "Value", numberDefault),
              numberDefault);
    EXPECT_EQ(ReadSetting(HKEY_LOCAL_MACHINE, Key, "Value", textDefault), textDefault);
}

// The schema against the names other copies of the program store under: each value is
// found where they put it, is written where they look, and has the default they expect.
TEST_F(SettingAccessTest, SchemaReadsAndWritesTheStoredNames) {
    namespace ref = testing_support::stored;
    // The rows below keep key and name by reference, so this string must live as long as the
    // table.
    const std::string testInstanceKey = ref::instanceKeyOf("test_settings");
    const struct {
        const std::string& key;
        const std::string& name;
        QString codeKey;
        QLatin1StringView codeName;
        const SettingValue& codeDefault;
        SettingValue expectedDefault;
        float firstRun;
    } schema[] = {
        {ref::kApplicationKey, ref::kMainLeft, applicationKey(), kMainLeft, kMainLeftDefault,
         QStringLiteral("0"), 0.0f},
        {ref::kApplicationKey, ref::kMainTop, applicationKey(), kMainTop, kMainTopDefault,
         QStringLiteral("0"), 0.0f},
        {ref::kApplicationKey, ref::kMainWidth, applicationKey(), kMainWidth, kMainWidthDefault,
         std::int32_t{8355}, 8355.0f},
        {ref::kApplicationKey, ref::kMainHeight, applicationKey(), kMainHeight, kMainHeightDefault,
         std::int32_t{6855}, 6855.0f},
        {testInstanceKey, ref::kFormCaption, instanceKey(), kFormCaption, kFormCaptionDefault,
         QStringLiteral("1"), 1.0f},
    };
    // Each row stores its own numbers, -4321 then -4314 and so on, so a row that read another
    // row's value would fail.
    std::int32_t distinct = -4321;
    for (const auto& value : schema) {
        SCOPED_TRACE(value.name);
        EXPECT_EQ(value.codeDefault, value.expectedDefault);
        // Must run before storeNumber below: the default is what comes back only while nothing is
        // stored.
        const SettingValue firstRun =
            ReadSetting(kSettingsRoot, value.codeKey, value.codeName, value.codeDefault);
        EXPECT_EQ(toSingle(firstRun, value.codeDefault), value.firstRun);

        ref::storeNumber(value.key, value.name, distinct);
        EXPECT_EQ(ReadSetting(kSettingsRoot, value.codeKey, value.codeName, value.codeDefault),
                  SettingValue(distinct));

        // The other direction: the program's code writes and the stored name is looked up. Adding
        // 1000 makes the number differ from the one just stored, so a save that went elsewhere
        // would leave the old number and fail.
        SaveDwordSetting(kSettingsRoot, value.codeKey, value.codeName, distinct + 1000);
        EXPECT_EQ(ref::storedNumber(value.key, value.name), distinct + 1000);
        distinct += 7;
    }
}

TEST(SettingAccessValuesTest, CutsAtTheFirstNul) {
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("abc"), QStringLiteral("abc")},
        {QStringView(u"\0abc", 4).toString(), QString()},
        {QStringView(u"ab\0c\0", 5).toString(), QStringLiteral("ab")},
        {QStringView(u"abc\0", 4).toString(), QStringLiteral("abc")},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(TrimAtNul(entry.text), entry.expected) << entry.text.size();
}

TEST(SettingAccessValuesTest, ReadersTurnTextsAndNumbersIntoTheirTypes) {
    const SettingValue zero = QStringLiteral("0");
    const SettingValue width = std::int32_t{8355};
    const struct {
        SettingValue value;
        SettingValue defaultValue;
        float single;
        // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and 12.5 gives 12. The two
        // results can part: 99999999999 fits a float but not 32 bits, so only the whole number
        // falls back to 8355, whereas 1e39 is too large for both. If the default is no number
        // either, the result is 0.
        std::int32_t whole;
    } cases[] = {
        {std::int32_t{-300}, zero, -300.0f, -300},
        {QStringLiteral("  12.5 "), zero, 12.5f, 12},
        {QStringLiteral("2.5"), zero, 2.5f, 2},
        {QStringLiteral("3.5"), zero, 3.5f, 4},
        {QStringLiteral("-7"), zero, -7.0f, -7},
        {QStringLiteral("+5"), zero, 5.0f, 5},
        {QStringLiteral("1e3"), zero, 1000.0f, 1000},
        {QStringLiteral(""), width, 8355.0f, 8355},
        {QStringLiteral("abc"), width, 8355.0f, 8355},
        {QStringLiteral("0x10"), zero, 0.0f, 0},
        {QStringLiteral("1,5"), width, 8355.0f, 8355},
        {QStringLiteral("1 5"), width, 8355.0f, 8355},
        {QStringLiteral("nan"), width, 8355.0f, 8355},
        {QStringLiteral("99999999999"), width, 99999999999.0f, 8355},
        {QStringLiteral("1e39"), width, 8355.0f, 8355},
        {QStringLiteral("abc"), QStringLiteral("not a number either"), 0.0f, 0},
    };
    for (const auto& entry : cases) {
        // The value may hold either type and std::get throws on the wrong one, so the type is
        // checked before the text for a failure message is made.
        const QString shown = std::holds_alternative<QString>(entry.value)
                                  ? std::get<QString>(entry.value)
                                  : QString::number(std::get<std::int32_t>(entry.value));
        EXPECT_EQ(toSingle(entry.value, entry.defaultValue), entry.single) << shown.toStdString();
        EXPECT_EQ(toLong(entry.value, entry.defaultValue), entry.whole) << shown.toStdString();
    }
}

}  // namespace
