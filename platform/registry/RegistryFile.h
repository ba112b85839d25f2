#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A key's full path, its root's name first ("HKEY_CURRENT_USER", "Software", ...).
using RegistryKeyPath = std::vector<std::string>;

struct RegistryValue {
    std::string name;  // empty for the key's default value
    std::uint32_t type = 0;
    std::string data;  // the bytes exactly as written
};

// The contents of one store file in the registry's text export format:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Kelderwyn Software\Tessivane\Main]
//   "MainLeft"=dword:0000012c
//   "Note"="a \"quoted\" text with a \\ backslash"
//   "Raw"=hex(1):41,00,42
//
// Text values that are valid UTF-8 without line breaks and end in exactly one NUL are
// written as quoted texts, 4-byte REG_DWORDs as dword:, everything else as hex(type):
// (hex: for REG_BINARY), so every value survives a round trip byte for byte. A key
// exists when it or one of its sub-keys has a section.
class RegistryFile {
public:
    // Empty when the text is not a well-formed store (UTF-8, the header, sections, values).
    static std::optional<RegistryFile> parse(std::string_view text);

    std::string text() const;

    // Whether the file can hold the name: UTF-8, no NUL and no line break.
    static bool isWritableName(std::string_view name);

    bool hasKey(const RegistryKeyPath& path) const;
    const RegistryValue* findValue(const RegistryKeyPath& path, std::string_view name) const;

    // Both return whether the file changed. A new key takes the stored spelling of the
    // parts of its path that exist already.
    bool createKey(const RegistryKeyPath& path);
    bool setValue(const RegistryKeyPath& path, const RegistryValue& value);

private:
    struct Section {
        RegistryKeyPath path;
        std::vector<RegistryValue> values;
    };

    Section* findSection(const RegistryKeyPath& path);
    const Section* findSection(const RegistryKeyPath& path) const;
    Section& sectionFor(const RegistryKeyPath& path);

    std::vector<Section> sections_;
};

}  // namespace platform
