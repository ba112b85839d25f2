#include <gtest/gtest.h>

#include <QFile>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/Registry.h"
#include "platform/registry/RegistryFile.h"

using namespace platform;

namespace {

std::string corpusFile(const char* name) {
    QFile file(QStringLiteral(MORROWICK_REGISTRY_CORPUS "/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll().toStdString();
}

RegistryKeyPath keyPath(const std::string& path) {
    RegistryKeyPath parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = path.find('\\', start);
        parts.push_back(path.substr(start, end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

std::string dword(std::uint32_t number) {
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8) bytes += char((number >> shift) & 0xFF);
    return bytes;
}

std::string bytes(const char* text, std::size_t size) { return std::string(text, size); }

struct Expected {
    std::string key;
    std::string name;
    std::uint32_t type;
    std::string data;
};

const std::string Main = "HKEY_CURRENT_USER\\Software\\Kelderwyn Software\\Tessivane\\Main";
const std::string A = "HKEY_CURRENT_USER\\Software\\A";

TEST(RegistryFileTest, ReadsEveryFormEditorsWriteAndLeavesOutOnlyBadLines) {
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

    for (const char* notAStore : {"no-header.reg", "not-text.bin"})
        EXPECT_FALSE(RegistryFile::parse(corpusFile(notAStore))) << notAStore;
}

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
        std::optional<RegistryFile> file = RegistryFile::parse(header);
        ASSERT_TRUE(file);
        for (const RegistryValue& value : everyValueType()) file->setValue(path, value);
        const std::string written = file->bytes();
        EXPECT_TRUE(written.starts_with(header)) << "plain text under the header it was read with";
        EXPECT_TRUE(std::all_of(written.begin(), written.end(), [](char c) {
            return c > 0 && c < 0x7F;
        })) << written;

        const std::optional<RegistryFile> reread = RegistryFile::parse(written);
        ASSERT_TRUE(reread);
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
    for (const RegistryValue& value : {RegistryValue{"Expand", REG_EXPAND_SZ, bytes("%A%\0", 4)},
                                       RegistryValue{"Multi", REG_MULTI_SZ, bytes("a\0b\0\0", 5)},
                                       RegistryValue{"Text", REG_SZ, bytes("caf\xC3\xA9\0", 6)},
                                       RegistryValue{"Latin-1", REG_SZ, bytes("caf\xE9\0", 5)}}) {
        version5->setValue(path, value);
        regedit4->setValue(path, value);
    }
    EXPECT_EQ(version5->bytes(),
              "Windows Registry Editor Version 5.00\n\n"
              "[HKEY_CURRENT_USER\\Software\\A]\n"
              "\"Expand\"=hex(2):25,00,41,00,25,00,00,00\n"
              "\"Multi\"=hex(7):61,00,00,00,62,00,00,00,00,00\n"
              "\"Text\"=hex(1):63,00,61,00,66,00,e9,00,00,00\n"
              "\"Latin-1\"=hex(1):63,00,61,00,66,00,e9,00,00,00\n\n");
    EXPECT_EQ(regedit4->bytes(),
              "REGEDIT4\n\n"
              "[HKEY_CURRENT_USER\\Software\\A]\n"
              "\"Expand\"=hex(2):25,41,25,00\n"
              "\"Multi\"=hex(7):61,00,62,00,00\n"
              "\"Text\"=hex(1):63,61,66,c3,a9,00\n"
              "\"Latin-1\"=hex(1):63,61,66,e9,00\n\n");
    EXPECT_EQ(version5->findValue(path, "Latin-1")->data, bytes("caf\xC3\xA9\0", 6))
        << "text that UTF-16 cannot hold byte for byte is kept as its Windows-1252 reading";

    // A name beyond ASCII makes the whole file what the standard editor writes.
    version5->setValue(keyPath(A + "\\\xC3\x9C"), {"x", REG_DWORD, dword(1)});
    const std::string wide = version5->bytes();
    EXPECT_TRUE(wide.starts_with(bytes("\xFF\xFEW\0i\0", 6)));
    EXPECT_NE(wide.find(bytes("0\0\r\0\n\0\r\0\n\0[\0", 12)), std::string::npos) << "CRLF";
    const std::optional<RegistryFile> reread = RegistryFile::parse(wide);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->findValue(keyPath(A + "\\\xC3\xBC"), "X")->data, dword(1));
}

}  // namespace
