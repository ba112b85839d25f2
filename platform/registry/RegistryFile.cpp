/*
 * Keeps a registry export text as a tree of keys that can be searched, edited and written back,
 * decoding value lines on demand. parse converts the bytes to UTF-8, builds nodes and sections
 * from the key lines and stores value lines as offsets into m_source; readPending later turns them
 * into entries. Lookups use case-folded names, and removal marks sections and entries dead so that
 * indexes stay valid. Const lookups and writers fill sections under m_mutex; the editing methods
 * take no lock and must not overlap with other use. bytes writes the live content in an encoding
 * that can hold it.
 */
#include "platform/registry/RegistryFile.h"

#include <QString>
#include <algorithm>

#include "platform/registry/Registry.h"
#include "platform/registry/TextEncoding.h"

namespace platform {

namespace {

constexpr std::string_view Version5Header = "Windows Registry Editor Version 5.00";
constexpr std::string_view Regedit4Header = "REGEDIT4";
constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LeByteOrderMark = "\xFF\xFE";
constexpr std::string_view HexDigits = "0123456789abcdef";
// Long hex values wrap like the registry editor's exports, below 80 columns.
constexpr std::size_t HexLineWidth = 77;

// Names compare as the registry compares them, without regard to case; the folded form
// is made once per name and used as the index key.
void foldInto(std::string& folded, std::string_view name) {
    // ASCII names are folded in place and reuse the storage of folded, while other names take the
    // slower way through QString. "Software" and "SOFTWARE" both become "software".
    if (isAscii(name)) {
        folded.assign(name);
        for (char& c : folded)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        return;
    }
    folded = QString::fromUtf8(name.data(), qsizetype(name.size()))
                 .toCaseFolded()
                 .toUtf8()
                 .toStdString();
}

std::string foldedName(std::string_view name) {
    std::string folded;
    foldInto(folded, name);
    return folded;
}

// Values of these types are held as UTF-8 in memory and converted on reading and writing; the data
// of other types is passed through as raw bytes.
bool isTextType(std::uint32_t type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimTrailingBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view trimLeadingBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    return text;
}

// Splits text at line feeds and drops one carriage return before them. The lines are views into
// the text given, and parse relies on this to compute offsets by pointer subtraction. "a\r\nb"
// gives "a" and "b"; a text ending in a line feed gives one more, empty line.
class LineReader {
public:
    explicit LineReader(std::string_view text) : m_rest(text) {}

    bool next(std::string_view& line) {
        if (m_done) return false;
        const std::size_t end = m_rest.find('\n');
        line = m_rest.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (end == std::string_view::npos)
            m_done = true;
        else
            m_rest.remove_prefix(end + 1);
        ++m_number;
        return true;
    }
    std::size_t number() const { return m_number; }

private:
    std::string_view m_rest;
    std::size_t m_number = 0;
    bool m_done = false;
};

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A hexadecimal number of 1 to 8 digits that makes up the whole text.
std::optional<std::uint32_t> parseHexNumber(std::string_view text) {
    // Eight hexadecimal digits are 32 bits, so the sum below cannot overflow.
    if (text.empty() || text.size() > 8) return std::nullopt;
    std::uint32_t number = 0;
    for (const char c : text) {
        const int digit = hexValue(c);
        if (digit < 0) return std::nullopt;
        number = number * 16 + std::uint32_t(digit);
    }
    return number;
}

// Takes a quoted text off the front of the input.
std::optional<std::string> takeQuoted(std::string_view& input) {
    if (input.empty() || input.front() != '"') return std::nullopt;
    // Most texts hold no escape at all.
    const std::size_t close = input.find('"', 1);
    // Without a backslash before it, the first quote must be the closing one and the text can be
    // copied whole. In "a\"b" a backslash comes first, so the loop below finds the real end.
    if (close != std::string_view::npos &&
        input.substr(1, close - 1).find('\\') == std::string_view::npos) {
        std::string result(input.substr(1, close - 1));
        input.remove_prefix(close + 1);
        return result;
    }
    std::string result;
    for (std::size_t i = 1; i < input.size(); ++i) {
        const char c = input[i];
        if (c == '"') {
            input.remove_prefix(i + 1);
            return result;
        }
        if (c != '\\') {
            result += c;
            continue;
        }
        if (++i >= input.size()) return std::nullopt;
        switch (input[i]) {
            case '\\':
            case '"':
                result += input[i];
                break;
            case 'n':
                result += '\n';
                break;
            case 'r':
                result += '\r';
                break;
            case '0':
                result += '\0';
                break;
            default:
                return std::nullopt;
        }
    }
    return std::nullopt;
}

// Takes pairs of digits separated by single commas, so "01,ff" gives the bytes 1 and 255. An empty
// text gives empty data, while blanks or a comma at the end make it fail.
std::optional<std::string> parseHexBytes(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() / 3 + 1);
    while (!text.empty()) {
        if (text.size() < 2) return std::nullopt;
        const int high = hexValue(text[0]);
        const int low = hexValue(text[1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes += char(high * 16 + low);
        text.remove_prefix(2);
        if (text.empty()) break;
        if (text.front() != ',' || text.size() == 1) return std::nullopt;
        text.remove_prefix(1);
    }
    return bytes;
}

struct ParsedData {
    RegistryValue value;
    bool whole = true;  // false when part of the line's data could not be kept
};

// The part after "name=": a quoted text, dword:, hex: or hex(type):. A REGEDIT4 hex text
// that is not UTF-8 makes the file's single-byte encoding Windows-1252.
std::optional<ParsedData> parseData(std::string_view text, RegistryFormat format,
                                    bool& windows1252) {
    ParsedData parsed;
    RegistryValue& value = parsed.value;
    if (text.starts_with('"')) {
        std::optional<std::string> quoted = takeQuoted(text);
        if (!quoted || !text.empty()) return std::nullopt;
        value.type = REG_SZ;
        value.data = std::move(*quoted);
        // Registry text data includes its terminator, which the quoted form leaves out: "ab" is
        // stored as three bytes.
        value.data += '\0';
        return parsed;
    }
    if (text.starts_with("dword:")) {
        const std::optional<std::uint32_t> number = parseHexNumber(text.substr(6));
        if (!number) return std::nullopt;
        value.type = REG_DWORD;
        for (int shift = 0; shift < 32; shift += 8) value.data += char((*number >> shift) & 0xFF);
        return parsed;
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
    if (!isTextType(value.type)) {
        value.data = std::move(*bytes);
    } else if (format == RegistryFormat::Version5) {
        std::vector<std::size_t> damage;
        value.data = utf16LeToUtf8(*bytes, &damage);
        parsed.whole = damage.empty();
    } else if (!windows1252 && isValidUtf8(*bytes)) {
        value.data = std::move(*bytes);
    } else {
        // Passed back so that readPending applies it to hex texts read later, which are then
        // decoded as Windows-1252 without the UTF-8 test.
        windows1252 = true;
        value.data = windows1252ToUtf8(*bytes);
    }
    return parsed;
}

// Into a path used again for every key line, so its strings keep their storage.
bool parseKeyPath(std::string_view text, RegistryKeyPath& path) {
    // Overwrites the strings already in path and cuts off the surplus at the end. On an empty part
    // it returns with path half overwritten, so the caller must not use it then.
    std::size_t count = 0;
    while (true) {
        const std::size_t end = text.find('\\');
        const std::string_view part = text.substr(0, end);
        if (part.empty()) return false;
        if (count == path.size()) path.emplace_back();
        path[count++].assign(part);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    path.resize(count);
    return true;
}

std::string quoted(std::string_view text) {
    std::string result = "\"";
    for (const char c : text) {
        if (c == '\\' || c == '"') result += '\\';
        result += c;
    }
    return result + '"';
}

// A text that every editor reads back unchanged from a quoted text: printable ASCII
// ending in its one NUL.
bool fitsQuotedText(const RegistryValue& value) {
    // The last byte is looked at before the scan, which needs at least one. A NUL inside the text
    // is below 0x20, so such data goes out as hex.
    if (value.type != REG_SZ || value.data.empty() || value.data.back() != '\0') return false;
    return std::all_of(value.data.begin(), value.data.end() - 1,
                       [](char c) { return c >= 0x20 && c <= 0x7E; });
}

std::string hexNumber(std::uint32_t number, int minimumDigits) {
    std::string digits;
    // Runs at least once, so 0 gives "0". hexNumber(258, 8) collects "102" and is padded to
    // "00000102".
    do {
        digits.insert(digits.begin(), HexDigits[number % 16]);
        number /= 16;
    } while (number != 0);
    while (int(digits.size()) < minimumDigits) digits.insert(digits.begin(), '0');
    return digits;
}

// Empty when a text has no form in Windows-1252 and that was asked for.
std::optional<std::string> valueLine(const RegistryValue& value, RegistryFormat format,
                                     bool windows1252, bool& hexText) {
    const std::string name = value.name.empty() ? std::string("@") : quoted(value.name);
    if (fitsQuotedText(value))
        return name + '=' + quoted(std::string_view(value.data).substr(0, value.data.size() - 1));
    // Data of another length has no dword form and falls through to hex(4). The bytes 02 01 00 00
    // are read from the last to the first and give 258.
    if (value.type == REG_DWORD && value.data.size() == 4) {
        std::uint32_t number = 0;
        for (int i = 3; i >= 0; --i) number = number * 256 + std::uint8_t(value.data[i]);
        return name + "=dword:" + hexNumber(number, 8);
    }
    std::string bytes = value.data;
    if (isTextType(value.type)) {
        // Makes bytes choose UTF-16 for a Version5 file even where the lines themselves are plain
        // ASCII.
        hexText = true;
        if (format == RegistryFormat::Version5) {
            bytes = utf8ToUtf16Le(value.data);
        } else if (windows1252) {
            std::optional<std::string> encoded = utf8ToWindows1252(value.data);
            if (!encoded) return std::nullopt;
            bytes = std::move(*encoded);
        }
    }
    std::string line =
        name + (value.type == REG_BINARY ? std::string("=hex:")
                                         : "=hex(" + hexNumber(value.type, 1) + "):");
    std::string lines;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = std::uint8_t(bytes[i]);
        line += HexDigits[byte / 16];
        line += HexDigits[byte % 16];
        if (i + 1 == bytes.size()) break;
        line += ',';
        // The break comes after a comma, so no byte is split. Continuation lines start with 2
        // blanks and hold up to 25 bytes: 2 + 25 * 3 = 77 characters, then the backslash.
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

// Takes a quoted text off the front without keeping it; false where takeQuoted fails.
bool skipQuoted(std::string_view& input) {
    if (input.empty() || input.front() != '"') return false;
    for (std::size_t i = 1; i < input.size(); ++i) {
        if (input[i] == '"') {
            input.remove_prefix(i + 1);
            return true;
        }
        if (input[i] == '\\') {
            if (++i >= input.size() ||
                std::string_view("\\\"nr0").find(input[i]) == std::string_view::npos)
                return false;
        }
    }
    return false;
}

// A hex value whose data goes on over the next line.
bool continuesOnNextLine(std::string_view line) {
    if (!line.ends_with('\\')) return false;
    // The name is stepped over first, because a backslash at the end matters just for hex data,
    // and "=hex" could also stand inside a name.
    if (line.starts_with('@'))
        line.remove_prefix(1);
    else if (!skipQuoted(line))
        return false;
    return line.starts_with("=hex");
}

std::string withCrLf(std::string_view text) {
    std::string result;
    result.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n') result += '\r';
        result += c;
    }
    return result;
}

}  // namespace

std::optional<RegistryFile> RegistryFile::parse(std::string bytes) {
    RegistryFile file;
    std::size_t offset = 0;
    std::vector<std::size_t> damage;
    if (std::string_view(bytes).starts_with(Utf16LeByteOrderMark)) {
        // damage receives positions in the converted text, which is why line feeds are counted in
        // the new bytes below.
        bytes = utf16LeToUtf8(std::string_view(bytes).substr(Utf16LeByteOrderMark.size()), &damage);
    } else {
        if (std::string_view(bytes).starts_with(Utf8ByteOrderMark))
            offset = Utf8ByteOrderMark.size();
        if (!isValidUtf8(std::string_view(bytes).substr(offset))) {
            bytes = windows1252ToUtf8(std::string_view(bytes).substr(offset));
            offset = 0;
            file.m_singleByte = SingleByte::Windows1252;
        }
    }
    // Damaged lines are noted by number, so the original is kept aside before a write.
    for (const std::size_t at : damage)
        file.m_droppedLines.push_back(
            1 + std::size_t(std::count(bytes.begin(), bytes.begin() + std::ptrdiff_t(at), '\n')));
    // The text must be in its final place before lines are read, since LineReader hands out views
    // into it. Copies of the object share it, and the offsets in pending stay valid for them.
    file.m_source = std::make_shared<const std::string>(std::move(bytes));
    const std::string_view source = *file.m_source;
    LineReader lines(source.substr(offset));
    std::string_view line;
    if (!lines.next(line)) return std::nullopt;
    line = trimTrailingBlanks(line);
    if (line == Version5Header)
        file.m_format = RegistryFormat::Version5;
    else if (line == Regedit4Header)
        file.m_format = RegistryFormat::Regedit4;
    else
        return std::nullopt;

    // Only key lines are read now; a section's value lines are read when it is first used.
    std::size_t current = None;
    RegistryKeyPath path;
    // Exports list sub-keys after their parents, so a key line mostly repeats the path of
    // the one before but for its last part: those parts are not looked up again.
    RegistryKeyPath previousPath;
    std::vector<std::size_t> trail;
    while (lines.next(line)) {
        const std::size_t number = lines.number();
        if (trimLeadingBlanks(line).empty()) continue;
        if (line.starts_with('[')) {
            // Value lines after an unreadable or removing key line have no section and end up in
            // the dropped lines.
            current = None;
            const bool removal = line.starts_with("[-");
            const bool parsed =
                line.ends_with(']') &&
                parseKeyPath(line.substr(removal ? 2 : 1, line.size() - (removal ? 3 : 2)), path);
            if (!parsed) file.m_droppedLines.push_back(number);
            // A removal may detach nodes that trail still names, so the next key is looked up from
            // the root.
            if (!parsed || removal) previousPath.clear();
            if (!parsed) continue;
            if (removal) {
                file.removeKey(path);
                continue;
            }
            // After A\B\C, the path A\B\D has known = 2 and just D is looked up. A part spelled in
            // another case stops the count, and the folded lookup then finds its node.
            std::size_t known = 0;
            while (known < path.size() && known < previousPath.size() &&
                   path[known] == previousPath[known])
                ++known;
            current = file.sectionFor(path, known, trail);
            previousPath = path;
            continue;
        }
        const std::size_t begin = std::size_t(line.data() - source.data());
        std::size_t end = begin + line.size();
        // The value's lines become one range under the number of the first; the range ends with
        // the first line that lacks the backslash.
        if (continuesOnNextLine(line)) {
            std::string_view next;
            while (line.ends_with('\\') && lines.next(next)) {
                line = next;
                end = std::size_t(next.data() - source.data()) + next.size();
            }
        }
        if (current == None)
            file.m_droppedLines.push_back(number);
        else
            file.m_sections[current].pending.push_back({begin, end, number});
    }
    return file;
}

void RegistryFile::readPending(Section& section) const {
    // Fills the section although the method is const, so const callers hold m_mutex. Lines are
    // applied in file order: a later line for the same name replaces the earlier value.
    if (section.pending.empty()) return;
    const std::string_view source = *m_source;
    for (const PendingLines& pending : section.pending) {
        std::string_view rest = source.substr(pending.begin, pending.end - pending.begin);
        std::string joined;
        if (rest.find('\n') != std::string_view::npos) {
            // Hex data going on over lines: each but the last ends in a backslash.
            LineReader parts(rest);
            std::string_view part;
            parts.next(part);
            joined = part;
            while (parts.next(part)) {
                // Removes the backslash: "hex:01,\" followed by "  02" becomes "hex:01,02".
                joined.pop_back();
                joined += trimLeadingBlanks(part);
            }
            rest = joined;
        }
        std::string name;
        if (rest.starts_with('@')) {
            rest.remove_prefix(1);
        } else if (std::optional<std::string> quotedName = takeQuoted(rest)) {
            name = std::move(*quotedName);
        } else {
            m_droppedLines.push_back(pending.number);
            continue;
        }
        if (!rest.starts_with('=')) {
            m_droppedLines.push_back(pending.number);
            continue;
        }
        rest.remove_prefix(1);
        if (rest == "-") {
            removeEntry(section, name);
            continue;
        }
        bool windows1252 = m_singleByte == SingleByte::Windows1252;
        std::optional<ParsedData> parsed = parseData(rest, m_format, windows1252);
        if (windows1252) m_singleByte = SingleByte::Windows1252;
        // Partly damaged text is noted and still stored; a line that cannot be read is noted and
        // skipped.
        if (!parsed || !parsed->whole) m_droppedLines.push_back(pending.number);
        if (!parsed) continue;
        parsed->value.name = std::move(name);
        putEntry(section, std::move(parsed->value));
    }
    section.pending.clear();
    section.pending.shrink_to_fit();
}

void RegistryFile::readAllPending() const {
    if (m_allRead) return;
    for (Section& section : m_sections) readPending(section);
    // Sections are read in order of use, not of lines, and one line may be noted both for damaged
    // encoding and for its syntax; hence sorting and removing duplicates.
    std::sort(m_droppedLines.begin(), m_droppedLines.end());
    m_droppedLines.erase(std::unique(m_droppedLines.begin(), m_droppedLines.end()),
                         m_droppedLines.end());
    m_allRead = true;
}

RegistryFile::RegistryFile(const RegistryFile& other) { *this = other; }

RegistryFile& RegistryFile::operator=(const RegistryFile& other) {
    if (this == &other) return *this;
    // The source may be filling its sections in a const call on another thread. Its mutex is not
    // copied; this object keeps its own.
    const std::lock_guard guard(*other.m_mutex);
    m_format = other.m_format;
    m_singleByte = other.m_singleByte;
    m_source = other.m_source;
    m_sections = other.m_sections;
    m_nodes = other.m_nodes;
    m_droppedLines = other.m_droppedLines;
    m_allRead = other.m_allRead;
    return *this;
}

const std::vector<std::size_t>& RegistryFile::droppedLines() const {
    const std::lock_guard guard(*m_mutex);
    readAllPending();
    // The reference stays usable after unlocking, because once m_allRead is set no const method
    // changes the list.
    return m_droppedLines;
}

// Needs readAllPending first, as pending lines are not written. With Utf8 it has no empty result,
// which bytes relies on when it dereferences it.
std::optional<std::string> RegistryFile::text(SingleByte encoding, bool* hexTexts) const {
    const bool windows1252 = encoding == SingleByte::Windows1252;
    std::string text(m_format == RegistryFormat::Version5 ? Version5Header : Regedit4Header);
    text += "\n\n";
    bool hexText = false;
    for (const Section& section : m_sections) {
        if (!section.live) continue;
        text += '[' + joinPath(spelledPath(section.node)) + "]\n";
        for (const Entry& entry : section.entries) {
            if (!entry.live) continue;
            std::optional<std::string> line =
                valueLine(entry.value, m_format, windows1252, hexText);
            if (!line) return std::nullopt;
            text += *line + '\n';
        }
        text += '\n';
    }
    if (hexTexts) *hexTexts = hexText;
    // The names; hex data is ASCII already.
    if (windows1252) return utf8ToWindows1252(text);
    return text;
}

std::string RegistryFile::bytes() const {
    const std::lock_guard guard(*m_mutex);
    readAllPending();
    if (m_format == RegistryFormat::Regedit4) {
        // Windows-1252 is kept as long as the names and texts fit it. A value holding a Greek
        // alpha does not, and the whole file is then written as UTF-8.
        if (m_singleByte == SingleByte::Windows1252)
            if (std::optional<std::string> encoded = text(SingleByte::Windows1252))
                return std::move(*encoded);
        return *text(SingleByte::Utf8);
    }
    bool hexTexts = false;
    std::string plain = *text(SingleByte::Utf8, &hexTexts);
    // An ASCII file without hex texts is written as it stands, with bare line feeds; otherwise the
    // output is UTF-16 with a byte order mark and CRLF line ends.
    if (!hexTexts && isAscii(plain)) return plain;
    return std::string(Utf16LeByteOrderMark) + utf8ToUtf16Le(withCrLf(plain));
}

bool RegistryFile::isWritableName(std::string_view name) {
    // The length 3 is given because a plain literal would end at its NUL. An empty name passes: it
    // is the default value's.
    return name.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos &&
           isValidUtf8(name);
}

bool RegistryFile::hasKey(const RegistryKeyPath& path) const { return findNode(path) != None; }

std::size_t RegistryFile::findNode(const RegistryKeyPath& path) const {
    // Node 0 is the unnamed top, so an empty path finds it. No lock is needed against lazy
    // reading, which changes sections but not nodes.
    std::size_t node = 0;
    std::string folded;
    for (const std::string& part : path) {
        const auto& children = m_nodes[node].children;
        foldInto(folded, part);
        const auto found = children.find(folded);
        if (found == children.end()) return None;
        node = found->second;
    }
    return node;
}

const RegistryValue* RegistryFile::findValue(const RegistryKeyPath& path,
                                             std::string_view name) const {
    const std::size_t node = findNode(path);
    // A key that exists just as the parent of another has a node but no section, hence no values.
    if (node == None || m_nodes[node].section == None) return nullptr;
    const std::lock_guard guard(*m_mutex);
    Section& section = m_sections[m_nodes[node].section];
    readPending(section);
    const std::size_t entry = findEntry(section, foldedName(name));
    // Points into the section's entries; it holds until the file object is next edited or
    // destroyed.
    return entry == None ? nullptr : &section.entries[entry].value;
}

bool RegistryFile::createKey(const RegistryKeyPath& path) {
    if (hasKey(path)) return false;
    sectionFor(path);
    return true;
}

bool RegistryFile::setValue(const RegistryKeyPath& path, const RegistryValue& value) {
    const std::size_t node = findNode(path);
    // Taken before sectionFor creates the missing parts, after which the difference could not be
    // seen.
    const bool keyIsNew = node == None || m_nodes[node].section == None;
    RegistryValue stored = value;
    if (isTextType(stored.type) && !isValidUtf8(stored.data))
        stored.data = windows1252ToUtf8(stored.data);
    Section& section = m_sections[sectionFor(path)];
    // Older lines must be applied first; read later, they would overwrite the new value.
    readPending(section);
    // putEntry stands on the left so that it runs for a new key too.
    return putEntry(section, std::move(stored)) || keyIsNew;
}

std::size_t RegistryFile::findEntry(const Section& section, const std::string& folded) {
    // Small sections are scanned. The index exists from the ninth entry on and holds live entries;
    // the size test covers an index emptied by removals.
    if (!section.entryByName.empty() || section.entries.size() > 8) {
        const auto found = section.entryByName.find(folded);
        return found == section.entryByName.end() ? None : found->second;
    }
    for (std::size_t i = 0; i < section.entries.size(); ++i)
        if (section.entries[i].live && section.entries[i].folded == folded) return i;
    return None;
}

bool RegistryFile::putEntry(Section& section, RegistryValue value) {
    std::string folded = foldedName(value.name);
    const std::size_t found = findEntry(section, folded);
    if (found == None) {
        // On adding the ninth entry the eight before it are indexed, leaving out removed ones.
        if (section.entryByName.empty() && section.entries.size() == 8)
            for (std::size_t i = 0; i < section.entries.size(); ++i)
                if (section.entries[i].live)
                    section.entryByName.emplace(section.entries[i].folded, i);
        if (section.entries.size() >= 8)
            section.entryByName.emplace(folded, section.entries.size());
        section.entries.push_back({std::move(value), std::move(folded), true});
        return true;
    }
    RegistryValue& stored = section.entries[found].value;
    // The same type and data report no change; the spelling of the existing name is kept in both
    // cases.
    if (stored.type == value.type && stored.data == value.data) return false;
    stored.type = value.type;
    stored.data = std::move(value.data);
    return true;
}

void RegistryFile::removeEntry(Section& section, std::string_view name) {
    const std::size_t found = findEntry(section, foldedName(name));
    if (found == None) return;
    // The slot stays, because erasing it would shift the positions stored in entryByName. A value
    // set again later gets a new slot.
    section.entries[found].live = false;
    section.entryByName.erase(section.entries[found].folded);
}

void RegistryFile::removeKey(const RegistryKeyPath& path) {
    std::size_t node = findNode(path);
    if (node == None) return;
    removeSections(node);
    // Keys above that are left with no section at or below them go too.
    while (node != 0 && m_nodes[node].section == None && m_nodes[node].children.empty()) {
        const std::size_t parent = m_nodes[node].parent;
        // Detaches the node from its parent while its slot in m_nodes stays, so other indexes
        // remain valid.
        m_nodes[parent].children.erase(foldedName(m_nodes[node].spelling));
        node = parent;
    }
}

void RegistryFile::removeSections(std::size_t node) {
    KeyNode& key = m_nodes[node];
    if (key.section != None) {
        // Its lines are read all the same: a line not understood is noted even there.
        readPending(m_sections[key.section]);
        m_sections[key.section].live = false;
    }
    key.section = None;
    for (const auto& [name, child] : key.children) removeSections(child);
    m_nodes[node].children.clear();
}

std::size_t RegistryFile::sectionFor(const RegistryKeyPath& path) {
    std::vector<std::size_t> trail;
    return sectionFor(path, 0, trail);
}

std::size_t RegistryFile::sectionFor(const RegistryKeyPath& path, std::size_t known,
                                     std::vector<std::size_t>& trail) {
    // The first known entries must come from the previous call for a path with the same leading
    // parts; resize keeps them.
    trail.resize(path.size());
    std::size_t node = known == 0 ? 0 : trail[known - 1];
    std::string folded;
    for (std::size_t i = known; i < path.size(); ++i) {
        foldInto(folded, path[i]);
        const auto found = m_nodes[node].children.find(folded);
        if (found != m_nodes[node].children.end()) {
            node = found->second;
        } else {
            // The link is stored before push_back, and nodes are reached by index, since growing
            // m_nodes may move them.
            const std::size_t added = m_nodes.size();
            m_nodes[node].children.emplace(folded, added);
            m_nodes.push_back({path[i], node, None, {}});
            node = added;
        }
        trail[i] = node;
    }
    // Just the last key gets a section. For A\B on an empty file, A has a node alone, so text
    // writes no line for it.
    if (m_nodes[node].section == None) {
        m_nodes[node].section = m_sections.size();
        m_sections.push_back({node, {}, {}, {}, true});
    }
    return m_nodes[node].section;
}

RegistryKeyPath RegistryFile::spelledPath(std::size_t node) const {
    RegistryKeyPath path;
    for (; node != 0; node = m_nodes[node].parent) path.push_back(m_nodes[node].spelling);
    // Collected from the key up to the top, so C, B, A is turned into A, B, C.
    std::reverse(path.begin(), path.end());
    return path;
}

}  // namespace platform
