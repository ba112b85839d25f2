#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// A key's full path, its root's name first ("HKEY_CURRENT_USER", "Software", ...).
using RegistryKeyPath = std::vector<std::string>;

struct RegistryValue {
    std::string name;  // empty for the key's default value
    std::uint32_t type = 0;
    std::string data;  // as the registry's A functions hand it over: texts in UTF-8
};

// The two headers of the registry's text export format. Under Version 5.00 the text
// types held as hex(1), hex(2) and hex(7) data are UTF-16LE in the file; under REGEDIT4
// they are single-byte text.
enum class RegistryFormat { Version5, Regedit4 };

// The contents of one store file in the registry's text export format:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Kelderwyn Software\Tessivane\Main]
//   "MainLeft"=dword:0000012c
//   "Note"="a \"quoted\" text with a \\ backslash"
//   "Wide"=hex(2):25,00,41,00,25,00,00,00
//
// Read: UTF-16LE with a byte-order mark, UTF-8 with or without one, single-byte text
// (UTF-8 where valid, else Windows-1252); LF or CRLF; escapes \\ \" \n \r \0 in quoted
// texts; hex data going on over lines ending in a backslash; deletions [-KEY] and
// "name"=- applied in file order. Every other line that is not understood is left out
// alone and its number noted, and so are comments, which the store does not keep, lines
// with an unpaired UTF-16 surrogate (read as U+FFFD) and a stray last byte.
//
// Written: the header read (Version 5.00 for a new store), plain ASCII text where that
// holds everything: printable ASCII texts with one NUL at their end quoted, 4-byte
// REG_DWORDs as dword:, REG_BINARY as hex:, everything else as hex(type):, so every value
// survives a round trip. Under Version 5.00, texts held as hex(1), hex(2) or hex(7) are
// UTF-16LE, which other editors read as such only in a UTF-16LE file: a file holding any
// of them, or a name beyond ASCII, is written as the standard editor writes it, UTF-16LE
// with a byte-order mark and CRLF. A REGEDIT4 file keeps the single-byte encoding it was
// read in, its hex texts included (Windows-1252, the editors' own reading, where it was
// not UTF-8), unless a text has no Windows-1252 form; then it becomes UTF-8.
//
// A key exists when it or one of its sub-keys has a section. Parsing reads the key lines
// only; a section's value lines are read when the section is first used, and all of them
// when the file is written or asked which lines it left out.
class RegistryFile {
public:
    // Empty when the bytes are not a store at all (no header).
    static std::optional<RegistryFile> parse(std::string bytes);

    RegistryFile() = default;
    RegistryFile(const RegistryFile& other);
    RegistryFile& operator=(const RegistryFile& other);
    RegistryFile(RegistryFile&&) = default;
    RegistryFile& operator=(RegistryFile&&) = default;

    std::string bytes() const;
    RegistryFormat format() const { return m_format; }

    // The numbers (from 1) of the lines that parse left out; the store would lose them
    // when written.
    const std::vector<std::size_t>& droppedLines() const;

    // Whether the file can hold the name: UTF-8, no NUL and no line break.
    static bool isWritableName(std::string_view name);

    bool hasKey(const RegistryKeyPath& path) const;
    const RegistryValue* findValue(const RegistryKeyPath& path, std::string_view name) const;

    // Both return whether the file changed. A new key takes the stored spelling of the
    // parts of its path that exist already. A text value that is not UTF-8 is stored as its
    // Windows-1252 reading.
    bool createKey(const RegistryKeyPath& path);
    bool setValue(const RegistryKeyPath& path, const RegistryValue& value);

private:
    static constexpr std::size_t None = std::size_t(-1);
    enum class SingleByte { Utf8, Windows1252 };

    struct Entry {
        RegistryValue value;
        std::string folded;  // the name as compared
        bool live = true;
    };
    // Value lines of a section not read yet: offsets into the source, the first line's number.
    struct PendingLines {
        std::size_t begin = 0;
        std::size_t end = 0;
        std::size_t number = 0;
    };
    struct Section {
        std::size_t node = None;  // its key
        std::vector<Entry> entries;
        std::vector<PendingLines> pending;
        // Built once a section holds many values; small ones are searched in order.
        std::unordered_map<std::string, std::size_t> entryByName;
        bool live = true;
    };
    // The keys as a tree, each by its folded name below its parent: a key exists while it
    // has a node, and a node exists while it or a node below it has a section.
    struct KeyNode {
        std::string spelling;  // as first stored
        std::size_t parent = None;
        std::size_t section = None;
        std::unordered_map<std::string, std::size_t> children;
    };

    std::size_t findNode(const RegistryKeyPath& path) const;
    std::size_t sectionFor(const RegistryKeyPath& path);
    // Takes the nodes of the first `known` parts from the trail of the previous call.
    std::size_t sectionFor(const RegistryKeyPath& path, std::size_t known,
                           std::vector<std::size_t>& trail);
    RegistryKeyPath spelledPath(std::size_t node) const;
    static std::size_t findEntry(const Section& section, const std::string& folded);
    static bool putEntry(Section& section, RegistryValue value);
    static void removeEntry(Section& section, std::string_view name);
    // Both under the mutex where the file is shared.
    void readPending(Section& section) const;
    void readAllPending() const;
    void removeKey(const RegistryKeyPath& path);
    void removeSections(std::size_t node);
    // Empty when a text has no form in the encoding.
    std::optional<std::string> text(SingleByte encoding, bool* hexTexts = nullptr) const;

    RegistryFormat m_format = RegistryFormat::Version5;
    // A REGEDIT4 file's; found out for good only once all its lines are read.
    mutable SingleByte m_singleByte = SingleByte::Utf8;
    std::shared_ptr<const std::string> m_source;  // the file's text that pending lines are in
    // Parsed files are shared between readers, who read pending lines under the mutex.
    // Deques: growing them moves nothing.
    mutable std::deque<Section> m_sections;
    std::deque<KeyNode> m_nodes{KeyNode{}};  // the first holds the roots
    mutable std::vector<std::size_t> m_droppedLines;
    mutable bool m_allRead = false;
    std::shared_ptr<std::mutex> m_mutex = std::make_shared<std::mutex>();
};

}  // namespace platform
