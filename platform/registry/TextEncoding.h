#pragma once

#include <string>
#include <string_view>

// The text encodings that registry export files come in. Inside the program every text is
// UTF-8, the "ANSI" code page of the registry functions here.
namespace platform {

bool isAscii(std::string_view bytes);
bool isValidUtf8(std::string_view bytes);

// Single-byte text as the registry editors read it: UTF-8 where the whole text is valid
// UTF-8, else Windows-1252 (its five unassigned bytes become the C1 controls of the same
// number, so nothing is lost).
std::string eightBitToUtf8(std::string_view bytes);

// UTF-16LE without a byte-order mark. An unpaired surrogate becomes U+FFFD; an odd last
// byte is left out.
std::string utf16LeToUtf8(std::string_view bytes);
std::string utf8ToUtf16Le(std::string_view text);

}  // namespace platform
