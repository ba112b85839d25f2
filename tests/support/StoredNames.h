#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>

#include "support/StoreFixture.h"

// The stored names as other copies of the program and earlier versions find them, spelled
// out once here. Tests read and write through these, never through the code's own
// constants, so a typo in a key path or value name fails.
namespace testing_support::stored {

inline const std::string kApplicationKey = "Software\\Kelderwyn Software\\Tessivane\\Main";
// The instance key is named after the running file: here the test program's own name.
inline std::string instanceKeyOf(const std::string& testProgram) {
    return "Software\\Kelderwyn Software\\" + testProgram + "\\Main";
}

inline const std::string kMainLeft = "MainLeft";
inline const std::string kMainTop = "MainTop";
inline const std::string kMainWidth = "MainWidth";
inline const std::string kMainHeight = "MainHeight";
inline const std::string kFormCaption = "FormCaption";

inline std::string dwordBytes(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    return {char(bits), char(bits >> 8), char(bits >> 16), char(bits >> 24)};
}

// Stores a number under the user's root as another copy of the program would.
inline void storeNumber(const std::string& key, const std::string& name, std::int32_t value) {
    ASSERT_EQ(
        putValue(platform::HKEY_CURRENT_USER, key, name, platform::REG_DWORD, dwordBytes(value)),
        platform::ERROR_SUCCESS);
}

// The number stored under the user's root, if there is one of type REG_DWORD.
inline std::optional<std::int32_t> storedNumber(const std::string& key, const std::string& name) {
    const std::optional<StoredValue> value = getValue(platform::HKEY_CURRENT_USER, key, name);
    if (!value || value->type != platform::REG_DWORD || value->data.size() != 4)
        return std::nullopt;
    const auto byte = [&](int index) { return std::uint32_t(std::uint8_t(value->data[index])); };
    return static_cast<std::int32_t>(byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24);
}

}  // namespace testing_support::stored
