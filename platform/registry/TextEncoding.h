#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The text encodings that registry export files come in. Inside the program every text is
// UTF-8, the "ANSI" code page of the registry functions here.
namespace platform {

bool isAscii(std::string_view bytes);
bool isValidUtf8(std::string_view bytes);

// Single-byte text as the registry editors read it: UTF-8 where the whole text is valid
// UTF-8, else Windows-1252 (its five unassigned bytes become the C1 controls of the same
// number, so nothing is lost).
std::string eightBitToUtf8(std::string_view bytes);
std::string windows1252ToUtf8(std::string_view bytes);
// Empty when the text holds a character that Windows-1252 has no byte for.
std::optional<std::string> utf8ToWindows1252(std::string_view text);

// UTF-16LE without a byte-order mark. An unpaired surrogate becomes U+FFFD and an odd last
// byte is left out; where damage is given, it gets the offset in the text of each.
std::string utf16LeToUtf8(std::string_view bytes, std::vector<std::size_t>* damage = nullptr);
std::string utf8ToUtf16Le(std::string_view text);

}  // namespace platform
