/*
 * Checks how registry text files are parsed, edited and written back. Bytes from corpus files or
 * built in memory go to RegistryFile::parse, values are looked up or set through a split key path,
 * and bytes() gives the text that is compared or parsed again. Value data is held as raw bytes, so
 * texts appear here as UTF-8 with their closing NUL, whatever encoding the file has. A parse
 * result must be tested before use, because some input gives no file at all.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/Registry.h"
#include "platform/registry/RegistryFile.h"

using namespace platform;

namespace {

// A file that can't be opened is reported but does not stop the test; the caller then gets an
// empty string.
std::string corpusFile(const char* name) {
    QFile file(QStringLiteral(MORROWICK_REGISTRY_CORPUS "/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll().toStdString();
}

RegistryKeyPath keyPath(const std::string& path) {
    RegistryKeyPath parts;
    std::size_t start = 0;
    while (true) {
        // On the last part find returns npos, and substr cuts the huge length end - start down to
        // what is left. "A\B" gives {"A", "B"}, and an empty path gives one empty part, not an
        // empty list.
        const std::size_t end = path.find('\\', start);
        parts.push_back(path.substr(start, end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

std::string dword(std::uint32_t number) {
    std::string bytes;
    // Lowest byte first, as a REG_DWORD is stored: 300 is 0x12C and gives 2C 01 00 00, and -200
    // cast to unsigned gives 38 FF FF FF.
    for (int shift = 0; shift < 32; shift += 8) bytes += char((number >> shift) & 0xFF);
    return bytes;
}

// The explicit size keeps NULs inside the text, where a plain conversion from const char* would
// stop at the first. It has to count the closing NUL too if the value has one: "a\0b\0\0" is 5.
std::string bytes(const char* text, std::size_t size) { return std::string(text, size); }

// ASCII text as the standard editor writes it: UTF-16LE with a byte-order mark and CRLF.
std::string wide(std::string_view ascii) {
    std::string file = "\xFF\xFE";
    for (const char c : ascii) {
        // The CR goes in as its own two bytes and the LF follows through the common path, so "A\n"
        // becomes FF FE 41 00 0D 00 0A 00. The fixed zero high byte is right for ASCII alone.
        if (c == '\n') file += bytes("\r\0", 2);
        file += c;
        file += '\0';
    }
    return file;
}

struct Expected {
    std::string key;
    std::string name;
    std::uint32_t type;
    std::string data;
};

const std::string Main = "HKEY_CURRENT_USER\\Software\\Kelderwyn Software\\Tessivane\\Main";
const std::string A = "HKEY_CURRENT_USER\\Software\\A";

TEST(RegistryFileTest, ReadsEveryFormEditorsWriteAndLeavesOutOnlyBadLines) {
    // Listed values must be present, but further ones in the file go unnoticed. The dropped lines
    // have to match exactly and in order, so a good line wrongly refused shows up as well as a bad
    // one accepted.
    const struct {
        const char* file;
        RegistryFormat format;
        std::vector<Expected> values;
        std::vector<std::size_t> dropped;
        std::vector<std::string> absentKeys;
    } cases[] = {
        {"version5-utf16le-crlf.reg",
         RegistryFormat::Version5,
         {{Main, "MainLeft", REG_DWORD, dword(300)},
          {Main, "maintop", REG_DWORD, dword(std::uint32_t(-200))},
          {Main, "City", REG_SZ, bytes("Z\xC3\xBCrich\0", 8)},
          {Main, "Path", REG_EXPAND_SZ, bytes("%TEMP%\0", 7)},
          {Main, "List", REG_MULTI_SZ, bytes("a\0\xC3\xBC\0\0", 6)},
          {Main, "Blob", REG_BINARY, "\x01\x02\x03"},
          {Main, "", REG_SZ, bytes("default\0", 8)}},
         {},
         {}},
        {"version5-utf8-bom.reg",
         RegistryFormat::Version5,
         {{A, "Text", REG_SZ, bytes("caf\xC3\xA9\0", 6)}, {A, "Wide", REG_SZ, bytes("AB\0", 3)}},
         {},
         {}},
        {"regedit4.reg",
         RegistryFormat::Regedit4,
         {{A, "Text", REG_SZ, bytes("plain\0", 6)},
          {A, "Expand", REG_EXPAND_SZ, bytes("%TEMP%\0", 7)},
          {A, "Multi", REG_MULTI_SZ, bytes("a\0b\0\0", 5)},
          {A, "Number", REG_DWORD, dword(7)}},
         {},
         {}},
        {"regedit4-utf8.reg",
         RegistryFormat::Regedit4,
         {{A, "Text", REG_SZ, bytes("caf\xC3\xA9\0", 6)}},
         {},
         {}},
        {"regedit4-windows1252.reg",
         RegistryFormat::Regedit4,
         {{A, "Text", REG_SZ, bytes("caf\xC3\xA9 \xE2\x82\xAC\0", 10)}},
         {},
         {}},
        {"escapes-and-deletions.reg",
         RegistryFormat::Version5,
         {{A, "Lines", REG_SZ, bytes("one\ntwo\r\nthree\0", 15)},
          {A, "Nul", REG_SZ, bytes("a\0b\0", 4)},
          {A, "Quote", REG_SZ, bytes("say \"hi\" C:\\Temp\0", 17)},
          {A, "Later", REG_DWORD, dword(2)}},
         {},
         {"HKEY_CURRENT_USER\\Software\\Old"}},
        {"bad-lines.reg",
         RegistryFormat::Version5,
         {{A, "Good1", REG_DWORD, dword(1)},
          {A, "Good2", REG_DWORD, dword(2)},
          {A, "Good3", REG_SZ, bytes("three\0", 6)},
          {A, "Good4", REG_DWORD, dword(5)}},
         {3, 6, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 23},
         {"HKEY_CURRENT_USER\\Software\\B", "HKEY_CURRENT_USER\\Software\\C"}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.file);
        const std::optional<RegistryFile> file = RegistryFile::parse(corpusFile(entry.file));
        ASSERT_TRUE(file);
        EXPECT_EQ(file->format(), entry.format);
        EXPECT_EQ(file->droppedLines(), entry.dropped);
        for (const Expected& value : entry.values) {
            // The lookup gives a pointer that is null for a missing value, so it is asserted
            // before use; a failure here ends the whole test, not just this file's round.
            const RegistryValue* found = file->findValue(keyPath(value.key), value.name);
            ASSERT_TRUE(found) << value.name;
            EXPECT_EQ(found->type, value.type) << value.name;
            EXPECT_EQ(found->data, value.data) << value.name;
        }
        for (const std::string& key : entry.absentKeys) EXPECT_FALSE(file->hasKey(keyPath(key)));
    }
    const std::optional<RegistryFile> deletions =
        RegistryFile::parse(corpusFile("escapes-and-deletions.reg"));
    EXPECT_FALSE(deletions->findValue(keyPath(A), "Gone"));

    // Unlike a bad line, which costs that line alone, these inputs make parse give no file at all.
    for (const char* notAStore : {"no-header.reg", "not-text.bin"})
        EXPECT_FALSE(RegistryFile::parse(corpusFile(notAStore))) << notAStore;
}

// Awkward values for the round trip: texts with no closing NUL, with one inside or with no bytes
// at all, a dword of two bytes, a type given as a bare number, and the default value with its
// empty name.
std::vector<RegistryValue> everyValueType() {
    std::string binary;
    for (int i = 0; i < 200; ++i) binary += char(i);
    return {
        {"Text", REG_SZ, bytes("Say \"hi\" to C:\\Temp\0", 21)},
        {"Beyond ASCII", REG_SZ, bytes("Z\xC3\xBCrich \xE2\x82\xAC\0", 12)},
        {"Line break", REG_SZ, bytes("one\ntwo\0", 8)},
        {"No NUL", REG_SZ, "ab  "},
        {"Embedded NUL", REG_SZ, bytes("a\0b\0", 4)},
        {"Zero bytes", REG_SZ, ""},
        {"Expand", REG_EXPAND_SZ, bytes("%TEMP%\\x\0", 9)},
        {"Multi", REG_MULTI_SZ, bytes("a\0\xC3\xBC\0\0", 6)},
        {"Number", REG_DWORD, dword(std::uint32_t(-300))},
        {"Short dword", REG_DWORD, bytes("\x2C\x01", 2)},
        {"Binary", REG_BINARY, binary},
        {"Qword", REG_QWORD, bytes("\x01\x02\x03\x04\x05\x06\x07\x08", 8)},
        {"None", REG_NONE, ""},
        {"Odd type", 0x12345678, "x"},
        {"", REG_SZ, bytes("default\0", 8)},
    };
}

TEST(RegistryFileTest, EveryValueTypeSurvivesAWriteAndReadUnderEitherHeader) {
    const RegistryKeyPath path = keyPath(A + "\\Round Trip");
    for (const auto& [header, format] :
         {std::pair("Windows Registry Editor Version 5.00\n", RegistryFormat::Version5),
          std::pair("REGEDIT4\n", RegistryFormat::Regedit4)}) {
        SCOPED_TRACE(header);
        // Parsing a header with nothing after it gives an empty file of that format, which is how
        // the tests get one to fill.
        std::optional<RegistryFile> file = RegistryFile::parse(header);
        ASSERT_TRUE(file);
        for (const RegistryValue& value : everyValueType()) file->setValue(path, value);
        const std::string written = file->bytes();
        // The set holds texts beyond ASCII, which turn a version 5 file into UTF-16 as a whole.
        // Under REGEDIT4 such texts go out as hex digits, so the file stays plain ASCII.
        if (format == RegistryFormat::Version5) {
            EXPECT_TRUE(written.starts_with(wide(header))) << "UTF-16 texts in a UTF-16 file";
        } else {
            EXPECT_TRUE(written.starts_with(header));
            // Where char is signed, bytes from 0x80 up are negative and fail the first test; where
            // it is unsigned they fail the second.
            EXPECT_TRUE(std::all_of(written.begin(), written.end(), [](char c) {
                return c > 0 && c < 0x7F;
            })) << written;
        }

        const std::optional<RegistryFile> reread = RegistryFile::parse(written);
        ASSERT_TRUE(reread);
        // A written line that the parser refuses would show here even if no value below missed it.
        EXPECT_TRUE(reread->droppedLines().empty());
        for (const RegistryValue& value : everyValueType()) {
            const RegistryValue* found = reread->findValue(path, value.name);
            ASSERT_TRUE(found) << value.name;
            EXPECT_EQ(found->type, value.type) << value.name;
            EXPECT_EQ(found->data, value.data) << value.name;
        }
    }
}

TEST(RegistryFileTest, WritesWhatTheStandardEditorWrites) {
    std::optional<RegistryFile> version5 =
        RegistryFile::parse("Windows Registry Editor Version 5.00\n");
    std::optional<RegistryFile> regedit4 = RegistryFile::parse("REGEDIT4\n");
    const RegistryKeyPath path = keyPath(A);
    // The last two are the same word in UTF-8 and in Windows-1252. A lone E9 followed by NUL is
    // not valid UTF-8, so it is read as Windows-1252 and both come out alike: code unit 00E9 in
    // the UTF-16 file, C3 A9 in the other.
    for (const RegistryValue& value : {RegistryValue{"Expand", REG_EXPAND_SZ, bytes("%A%\0", 4)},
                                       RegistryValue{"Multi", REG_MULTI_SZ, bytes("a\0b\0\0", 5)},
                                       RegistryValue{"Text", REG_SZ, bytes("caf\xC3\xA9\0", 6)},
                                       RegistryValue{"Latin-1", REG_SZ, bytes("caf\xE9\0", 5)}}) {
        version5->setValue(path, value);
        regedit4->setValue(path, value);
    }
    // Other editors read hex(1), hex(2) and hex(7) as UTF-16 only in a UTF-16 file.
    EXPECT_EQ(version5->bytes(), wide("Windows Registry Editor Version 5.00\n\n"
                                      "[HKEY_CURRENT_USER\\Software\\A]\n"
                                      "\"Expand\"=hex(2):25,00,41,00,25,00,00,00\n"
                                      "\"Multi\"=hex(7):61,00,00,00,62,00,00,00,00,00\n"
                                      "\"Text\"=hex(1):63,00,61,00,66,00,e9,00,00,00\n"
                                      "\"Latin-1\"=hex(1):63,00,61,00,66,00,e9,00,00,00\n\n"));
    EXPECT_EQ(regedit4->bytes(),
              "REGEDIT4\n\n"
              "[HKEY_CURRENT_USER\\Software\\A]\n"
              "\"Expand\"=hex(2):25,41,25,00\n"
              "\"Multi\"=hex(7):61,00,62,00,00\n"
              "\"Text\"=hex(1):63,61,66,c3,a9,00\n"
              "\"Latin-1\"=hex(1):63,61,66,c3,a9,00\n\n");
    for (const std::optional<RegistryFile>* file : {&version5, &regedit4})
        EXPECT_EQ((*file)->findValue(path, "Latin-1")->data, bytes("caf\xC3\xA9\0", 6))
            << "text that is not UTF-8 is kept as its Windows-1252 reading";

    // Numbers and quotable texts alone stay plain ASCII; a name beyond ASCII makes the
    // file UTF-16 all the same.
    std::optional<RegistryFile> plain =
        RegistryFile::parse("Windows Registry Editor Version 5.00\n");
    plain->setValue(path, {"x", REG_DWORD, dword(1)});
    plain->setValue(path, {"y", REG_SZ, bytes("quoted\0", 7)});
    EXPECT_EQ(plain->bytes(),
              "Windows Registry Editor Version 5.00\n\n"
              "[HKEY_CURRENT_USER\\Software\\A]\n"
              "\"x\"=dword:00000001\n\"y\"=\"quoted\"\n\n");
    plain->setValue(keyPath(A + "\\\xC3\x9C"), {"x", REG_DWORD, dword(1)});
    const std::string utf16 = plain->bytes();
    EXPECT_TRUE(utf16.starts_with(wide("Windows")));
    const std::optional<RegistryFile> reread = RegistryFile::parse(utf16);
    ASSERT_TRUE(reread);
    // Written as a capital letter with an umlaut and "x", looked up as the small letter and "X":
    // names match without case beyond ASCII too.
    EXPECT_EQ(reread->findValue(keyPath(A + "\\\xC3\xBC"), "X")->data, dword(1));
}

TEST(RegistryFileTest, Regedit4KeepsTheSingleByteEncodingItWasReadIn) {
    const RegistryKeyPath path = keyPath(A);
    const std::string zurich = bytes("Z\xC3\xBCrich\0", 8);
    // FC is the Windows-1252 byte for the letter that UTF-8 writes as C3 BC. A text with that byte
    // is not valid UTF-8, which settles the file's encoding even when the byte appears only as hex
    // digits, as in the second case.
    const struct {
        const char* name;
        std::string file;
        std::string written;  // after one dword is added
    } cases[] = {
        {"Windows-1252 text",
         "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\A]\n\"City\"=\"Z\xFCrich\"\n"
         "\"Hex\"=hex(1):5a,fc,72,69,63,68,00\n",
         "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\A]\n\"City\"=hex(1):5a,fc,72,69,63,68,00\n"
         "\"Hex\"=hex(1):5a,fc,72,69,63,68,00\n\"n\"=dword:00000001\n\n"},
        {"Windows-1252 in hex texts only",
         "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\A]\n\"Hex\"=hex(1):5a,fc,72,69,63,68,00\n",
         "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\A]\n\"Hex\"=hex(1):5a,fc,72,69,63,68,00\n"
         "\"n\"=dword:00000001\n\n"},
        {"UTF-8",
         "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\A]\n\"Hex\"=hex(1):5a,c3,bc,72,69,63,68,00\n",
         "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\A]\n\"Hex\"=hex(1):5a,c3,bc,72,69,63,68,00\n"
         "\"n\"=dword:00000001\n\n"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        std::optional<RegistryFile> file = RegistryFile::parse(entry.file);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->findValue(path, "Hex")->data, zurich) << "decoded as the file is read";
        file->setValue(path, {"n", REG_DWORD, dword(1)});
        EXPECT_EQ(file->bytes(), entry.written);
    }

    // A text Windows-1252 has no byte for turns the file into UTF-8, and nothing is lost.
    std::optional<RegistryFile> file = RegistryFile::parse(cases[0].file);
    // The euro sign has a Windows-1252 byte, but the Chinese character has none, so this one text
    // forces the switch. The older texts must be converted with it, FC to C3 BC, or City would no
    // longer read back.
    const std::string euroAndHan = bytes("\xE2\x82\xAC \xE4\xB8\xAD\0", 8);
    file->setValue(path, {"Han", REG_SZ, euroAndHan});
    const std::optional<RegistryFile> reread = RegistryFile::parse(file->bytes());
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->findValue(path, "City")->data, zurich);
    EXPECT_EQ(reread->findValue(path, "Han")->data, euroAndHan);
}

TEST(RegistryFileTest, DamagedUtf16CountsAsALineNotRead) {
    const std::string header =
        wide("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n");
    const struct {
        const char* name;
        std::string file;
        std::size_t line;
    } cases[] = {
        {"an unpaired surrogate in a name", header + bytes("\"\0\x00\xD8\"\0=\0-\0\r\0\n\0", 14),
         4},
        {"an unpaired surrogate in hex(1) data",
         header + wide("\"t\"=hex(1):00,dc,00,00\n").substr(2), 4},
        {"a stray last byte", header + wide("\"x\"=dword:00000001\n").substr(2) + "\x0A", 5},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        const std::optional<RegistryFile> file = RegistryFile::parse(entry.file);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->droppedLines(), std::vector<std::size_t>{entry.line});
    }
}

}  // namespace
