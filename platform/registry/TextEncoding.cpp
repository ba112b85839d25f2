/*
 * Checks and converts text between UTF-8, Windows-1252 and UTF-16LE. The two decoders build their
 * UTF-8 through one helper, code point by code point, while the two encoders let QString decode
 * the UTF-8 and then write bytes from its UTF-16 units. Single-byte input of unknown encoding is
 * validated first, and only a failed check sends it through the Windows-1252 table. The functions
 * keep no state between calls, so they can be called in any order.
 */
#include "platform/registry/TextEncoding.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace platform {

namespace {

// Windows-1252 0x80 to 0x9F; the rest of the code page is Latin-1.
constexpr char16_t Windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Does no range check: callers must pass neither a surrogate nor a value above U+10FFFF. For
// example 0x20AC takes the three-byte branch and gives E2 82 AC.
void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

bool isAscii(std::string_view bytes) {
    std::size_t i = 0;
    // Eight bytes at a time: stores are mostly ASCII and can be large.
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word = 0;
        // Copied rather than read through a cast pointer, since the text may start at any
        // alignment. The mask tests the top bit of all eight bytes, so byte order does not matter.
        std::memcpy(&word, bytes.data() + i, 8);
        if (word & 0x8080808080808080ULL) return false;
    }
    for (; i < bytes.size(); ++i)
        if (std::uint8_t(bytes[i]) >= 0x80) return false;
    return true;
}

bool isValidUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::size_t size = bytes.size();
    std::size_t i = 0;
    while (i < size) {
        // Here i is at the start of a character, so eight ASCII bytes can be skipped whole; a word
        // with any high byte falls through to the checks for one character.
        if (i + 8 <= size) {
            std::uint64_t word = 0;
            std::memcpy(&word, p + i, 8);
            if (!(word & 0x8080808080808080ULL)) {
                i += 8;
                continue;
            }
        }
        const std::uint8_t lead = p[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        // These bounds narrow the second byte only; later bytes need just the 10xxxxxx form. E0 80
        // 80 fails because 0x80 is below 0xA0.
        std::uint8_t low = 0x80;
        std::uint8_t high = 0xBF;
        // C0 and C1 could only start overlong forms of ASCII, so they are refused along with stray
        // continuation bytes.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;   // no overlong forms
            if (lead == 0xED) high = 0x9F;  // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
        } else {
            return false;
        }
        // Must come before the reads below, which would otherwise run past the end of a cut-off
        // character.
        if (i + length > size) return false;
        if (p[i + 1] < low || p[i + 1] > high) return false;
        for (std::size_t k = 2; k < length; ++k)
            if ((p[i + k] & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

std::string eightBitToUtf8(std::string_view bytes) {
    // The choice covers the whole text: a single bad byte makes every C3 A9 pair elsewhere come
    // out as two characters instead of one.
    if (isValidUtf8(bytes)) return std::string(bytes);
    return windows1252ToUtf8(bytes);
}

std::string windows1252ToUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 4);
    for (const char c : bytes) {
        const auto byte = std::uint8_t(c);
        if (byte < 0x80)
            text += c;
        else if (byte < 0xA0)
            appendUtf8(text, Windows1252High[byte - 0x80]);
        else
            appendUtf8(text, byte);
    }
    return text;
}

std::optional<std::string> utf8ToWindows1252(std::string_view text) {
    if (isAscii(text)) return std::string(text);
    // Malformed UTF-8 becomes U+FFFD and a character above U+FFFF becomes two surrogates; neither
    // is in the table, so both end in nullopt.
    const QString decoded = QString::fromUtf8(text.data(), qsizetype(text.size()));
    std::string bytes;
    bytes.reserve(std::size_t(decoded.size()));
    for (const QChar unit : decoded) {
        const char16_t code = unit.unicode();
        if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
            bytes += char(code);
            continue;
        }
        // The C1 controls that stand for the code page's five unassigned bytes are here too.
        const auto* high = std::find(std::begin(Windows1252High), std::end(Windows1252High), code);
        if (high == std::end(Windows1252High)) return std::nullopt;
        // The table index is the distance from 0x80: U+20AC at index 0 gives 0x80, U+0178 at index
        // 31 gives 0x9F.
        bytes += char(0x80 + (high - std::begin(Windows1252High)));
    }
    return bytes;
}

std::string utf16LeToUtf8(std::string_view bytes, std::vector<std::size_t>* damage) {
    std::string text;
    text.reserve(bytes.size() / 2 + bytes.size() / 8);
    const std::size_t count = bytes.size() / 2;
    const auto unitAt = [&](std::size_t i) {
        return char16_t(std::uint8_t(bytes[2 * i]) | (std::uint8_t(bytes[2 * i + 1]) << 8));
    };
    for (std::size_t i = 0; i < count; ++i) {
        const char16_t unit = unitAt(i);
        if (isHighSurrogate(unit) && i + 1 < count && isLowSurrogate(unitAt(i + 1))) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600; the extra step of i then passes
            // the low half.
            appendUtf8(text, 0x10000 + ((char32_t(unit) - 0xD800) << 10) +
                                 (char32_t(unitAt(i + 1)) - 0xDC00));
            ++i;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            // Taken before appending, so the byte offset points at the replacement character
            // itself. The bytes 41 00 00 D8 42 report 1 for the lone surrogate and 4, the end of
            // the text, for the odd byte.
            if (damage) damage->push_back(text.size());
            appendUtf8(text, 0xFFFD);
        } else {
            appendUtf8(text, unit);
        }
    }
    if (bytes.size() % 2 != 0 && damage) damage->push_back(text.size());
    return text;
}

std::string utf8ToUtf16Le(std::string_view text) {
    const QString decoded = QString::fromUtf8(text.data(), qsizetype(text.size()));
    std::string bytes;
    bytes.reserve(std::size_t(decoded.size()) * 2);
    for (const QChar unit : decoded) {
        // Low byte first; surrogate pairs pass through as two units, four bytes in all.
        bytes += char(unit.unicode() & 0xFF);
        bytes += char(unit.unicode() >> 8);
    }
    return bytes;
}

}  // namespace platform
