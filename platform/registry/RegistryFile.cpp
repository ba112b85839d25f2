#include "platform/registry/RegistryFile.h"

#include <QString>
#include <QStringDecoder>
#include <algorithm>

#include "platform/registry/Registry.h"

namespace platform {

namespace {

constexpr std::string_view Header = "Windows Registry Editor Version 5.00";
constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view HexDigits = "0123456789abcdef";
// Long hex values wrap like the registry editor's exports, below 80 columns.
constexpr std::size_t HexLineWidth = 77;

bool isValidUtf8(std::string_view bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works when its result is taken.
    const QString decoded = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    return !decoder.hasError();
}

// Names compare as the registry compares them: without regard to case.
bool sameName(std::string_view a, std::string_view b) {
    if (a == b) return true;
    return QString::fromUtf8(a.data(), qsizetype(a.size()))
               .compare(QString::fromUtf8(b.data(), qsizetype(b.size())), Qt::CaseInsensitive) == 0;
}

// How many leading parts of the two paths name the same keys.
std::size_t commonLength(const RegistryKeyPath& a, const RegistryKeyPath& b) {
    std::size_t length = 0;
    while (length < a.size() && length < b.size() && sameName(a[length], b[length])) ++length;
    return length;
}

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool isBlank(std::string_view line) {
    return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; });
}

std::string_view trimLeadingBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    return text;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A hexadecimal number of 1 to 8 digits that makes up the whole text.
std::optional<std::uint32_t> parseHexNumber(std::string_view text) {
    if (text.empty() || text.size() > 8) return std::nullopt;
    std::uint32_t number = 0;
    for (const char c : text) {
        const int digit = hexValue(c);
        if (digit < 0) return std::nullopt;
        number = number * 16 + std::uint32_t(digit);
    }
    return number;
}

// Takes a quoted text with \\ and \" escapes off the front of the input.
std::optional<std::string> takeQuoted(std::string_view& input) {
    if (input.empty() || input.front() != '"') return std::nullopt;
    std::string result;
    for (std::size_t i = 1; i < input.size(); ++i) {
        const char c = input[i];
        if (c == '"') {
            input.remove_prefix(i + 1);
            return result;
        }
        if (c == '\\') {
            if (i + 1 >= input.size() || (input[i + 1] != '\\' && input[i + 1] != '"'))
                return std::nullopt;
            ++i;
        }
        result += input[i];
    }
    return std::nullopt;
}

std::optional<std::string> parseHexBytes(std::string_view text) {
    std::string bytes;
    while (!text.empty()) {
        if (text.size() < 2) return std::nullopt;
        const int high = hexValue(text[0]);
        const int low = hexValue(text[1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes += char(high * 16 + low);
        text.remove_prefix(2);
        if (text.empty()) break;
        if (text.front() != ',') return std::nullopt;
        text.remove_prefix(1);
    }
    return bytes;
}

// The part after "name=": a quoted text, dword:, hex: or hex(type):.
std::optional<RegistryValue> parseData(std::string_view text) {
    RegistryValue value;
    if (text.starts_with('"')) {
        std::optional<std::string> quoted = takeQuoted(text);
        if (!quoted || !text.empty()) return std::nullopt;
        value.type = REG_SZ;
        value.data = std::move(*quoted);
        value.data += '\0';
        return value;
    }
    if (text.starts_with("dword:")) {
        const std::optional<std::uint32_t> number = parseHexNumber(text.substr(6));
        if (!number) return std::nullopt;
        value.type = REG_DWORD;
        for (int shift = 0; shift < 32; shift += 8) value.data += char((*number >> shift) & 0xFF);
        return value;
    }
    if (text.starts_with("hex:")) {
        value.type = REG_BINARY;
        text.remove_prefix(4);
    } else if (text.starts_with("hex(")) {
        const std::size_t close = text.find("):");
        if (close == std::string_view::npos) return std::nullopt;
        const std::optional<std::uint32_t> type = parseHexNumber(text.substr(4, close - 4));
        if (!type) return std::nullopt;
        value.type = *type;
        text.remove_prefix(close + 2);
    } else {
        return std::nullopt;
    }
    std::optional<std::string> bytes = parseHexBytes(text);
    if (!bytes) return std::nullopt;
    value.data = std::move(*bytes);
    return value;
}

std::optional<RegistryKeyPath> parseKeyPath(std::string_view text) {
    RegistryKeyPath path;
    while (true) {
        const std::size_t end = text.find('\\');
        const std::string_view part = text.substr(0, end);
        if (part.empty()) return std::nullopt;
        path.emplace_back(part);
        if (end == std::string_view::npos) return path;
        text.remove_prefix(end + 1);
    }
}

std::string quoted(std::string_view text) {
    std::string result = "\"";
    for (const char c : text) {
        if (c == '\\' || c == '"') result += '\\';
        result += c;
    }
    return result + '"';
}

// A text value reads back unchanged from a quoted text only when it ends in its one NUL.
bool fitsQuotedText(const RegistryValue& value) {
    if (value.type != REG_SZ || value.data.empty() || value.data.back() != '\0') return false;
    const std::string_view text(value.data.data(), value.data.size() - 1);
    return text.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos &&
           isValidUtf8(text);
}

std::string hexNumber(std::uint32_t number, int minimumDigits) {
    std::string digits;
    do {
        digits.insert(digits.begin(), HexDigits[number % 16]);
        number /= 16;
    } while (number != 0);
    while (int(digits.size()) < minimumDigits) digits.insert(digits.begin(), '0');
    return digits;
}

std::string valueLine(const RegistryValue& value) {
    const std::string name = value.name.empty() ? std::string("@") : quoted(value.name);
    if (fitsQuotedText(value))
        return name + '=' + quoted(std::string_view(value.data).substr(0, value.data.size() - 1));
    if (value.type == REG_DWORD && value.data.size() == 4) {
        std::uint32_t number = 0;
        for (int i = 3; i >= 0; --i) number = number * 256 + std::uint8_t(value.data[i]);
        return name + "=dword:" + hexNumber(number, 8);
    }
    std::string line =
        name + (value.type == REG_BINARY ? std::string("=hex:")
                                         : "=hex(" + hexNumber(value.type, 1) + "):");
    std::string lines;
    for (std::size_t i = 0; i < value.data.size(); ++i) {
        const auto byte = std::uint8_t(value.data[i]);
        line += HexDigits[byte / 16];
        line += HexDigits[byte % 16];
        if (i + 1 == value.data.size()) break;
        line += ',';
        if (line.size() >= HexLineWidth) {
            lines += line + "\\\n";
            line = "  ";
        }
    }
    return lines + line;
}

std::string joinPath(const RegistryKeyPath& path) {
    std::string joined;
    for (const std::string& part : path) {
        if (!joined.empty()) joined += '\\';
        joined += part;
    }
    return joined;
}

}  // namespace

std::optional<RegistryFile> RegistryFile::parse(std::string_view text) {
    if (text.starts_with(Utf8ByteOrderMark)) text.remove_prefix(Utf8ByteOrderMark.size());
    if (text.find('\0') != std::string_view::npos || !isValidUtf8(text)) return std::nullopt;
    const std::vector<std::string_view> lines = splitLines(text);
    if (lines.empty() || lines.front() != Header) return std::nullopt;

    RegistryFile file;
    std::optional<std::size_t> current;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (isBlank(line) || line.starts_with(';')) continue;
        if (line.starts_with('[')) {
            if (!line.ends_with(']')) return std::nullopt;
            std::optional<RegistryKeyPath> path = parseKeyPath(line.substr(1, line.size() - 2));
            if (!path) return std::nullopt;
            if (const Section* existing = file.findSection(*path)) {
                current = std::size_t(existing - file.sections_.data());
            } else {
                file.sections_.push_back({std::move(*path), {}});
                current = file.sections_.size() - 1;
            }
            continue;
        }
        if (!current) return std::nullopt;
        std::string name;
        if (line.starts_with('@')) {
            line.remove_prefix(1);
        } else {
            std::optional<std::string> quotedName = takeQuoted(line);
            if (!quotedName) return std::nullopt;
            name = std::move(*quotedName);
        }
        if (!line.starts_with('=')) return std::nullopt;
        line.remove_prefix(1);
        std::string data(line);
        // Hex values may go on over further lines, each but the last ending in a backslash.
        if (data.starts_with("hex")) {
            while (data.ends_with('\\')) {
                if (++i >= lines.size()) return std::nullopt;
                data.pop_back();
                data += trimLeadingBlanks(lines[i]);
            }
        }
        std::optional<RegistryValue> value = parseData(data);
        if (!value) return std::nullopt;
        value->name = std::move(name);
        file.setValue(file.sections_[*current].path, *value);
    }
    return file;
}

std::string RegistryFile::text() const {
    std::string text(Header);
    text += "\n\n";
    for (const Section& section : sections_) {
        text += '[' + joinPath(section.path) + "]\n";
        for (const RegistryValue& value : section.values) text += valueLine(value) + '\n';
        text += '\n';
    }
    return text;
}

bool RegistryFile::isWritableName(std::string_view name) {
    return name.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos &&
           isValidUtf8(name);
}

bool RegistryFile::hasKey(const RegistryKeyPath& path) const {
    return std::any_of(sections_.begin(), sections_.end(), [&](const Section& section) {
        return commonLength(path, section.path) == path.size();
    });
}

const RegistryValue* RegistryFile::findValue(const RegistryKeyPath& path,
                                             std::string_view name) const {
    const Section* section = findSection(path);
    if (!section) return nullptr;
    const auto found =
        std::find_if(section->values.begin(), section->values.end(),
                     [&](const RegistryValue& value) { return sameName(value.name, name); });
    return found == section->values.end() ? nullptr : &*found;
}

bool RegistryFile::createKey(const RegistryKeyPath& path) {
    if (hasKey(path)) return false;
    sectionFor(path);
    return true;
}

bool RegistryFile::setValue(const RegistryKeyPath& path, const RegistryValue& value) {
    const bool keyIsNew = findSection(path) == nullptr;
    Section& section = sectionFor(path);
    const auto found = std::find_if(
        section.values.begin(), section.values.end(),
        [&](const RegistryValue& stored) { return sameName(stored.name, value.name); });
    if (found == section.values.end()) {
        section.values.push_back(value);
        return true;
    }
    if (found->type == value.type && found->data == value.data) return keyIsNew;
    found->type = value.type;
    found->data = value.data;
    return true;
}

RegistryFile::Section* RegistryFile::findSection(const RegistryKeyPath& path) {
    const auto found =
        std::find_if(sections_.begin(), sections_.end(), [&](const Section& section) {
            return section.path.size() == path.size() &&
                   commonLength(path, section.path) == path.size();
        });
    return found == sections_.end() ? nullptr : &*found;
}

const RegistryFile::Section* RegistryFile::findSection(const RegistryKeyPath& path) const {
    return const_cast<RegistryFile*>(this)->findSection(path);
}

RegistryFile::Section& RegistryFile::sectionFor(const RegistryKeyPath& path) {
    if (Section* existing = findSection(path)) return *existing;
    RegistryKeyPath spelled = path;
    std::vector<bool> adopted(path.size(), false);
    for (const Section& section : sections_) {
        const std::size_t common = commonLength(path, section.path);
        for (std::size_t i = 0; i < common; ++i) {
            if (adopted[i]) continue;
            spelled[i] = section.path[i];
            adopted[i] = true;
        }
    }
    sections_.push_back({std::move(spelled), {}});
    return sections_.back();
}

}  // namespace platform
