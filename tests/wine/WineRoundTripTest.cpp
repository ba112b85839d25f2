/*
 * Checks that the registry files written here and those of Wine's regedit carry the same values. A
 * test lists the values it expects, writes them through writeWithStore, imports the resulting
 * bytes into a WinePrefix and exports the keys again. expectValues then parses that export with
 * RegistryFile and compares type and data, value by value. Two tests first lay a finished file
 * into the store with putInStore and change one value, so the untouched ones have to survive the
 * rewrite as well. The store's folder belongs to the fixture and the Wine prefix to its own
 * object, so neither outlives its test.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/Registry.h"
#include "platform/registry/RegistryFile.h"
#include "platform/registry/RegistryStore.h"
#include "support/StoreFixture.h"

// Store files of ours go through Wine's regedit and back, and Wine's exports through ours:
// every value must read the same on both sides.

using namespace platform;
using testing_support::readFileBytes;
using testing_support::writeFileBytes;

namespace {

// Has to name the same key as the parts in keyBelowTop: the export starts at this key and takes in
// its subkeys, where the tests look for their values.
const QString TopKeyText =
    QStringLiteral("HKEY_CURRENT_USER\\Software\\Kelderwyn Software\\Wine Round Trip");

RegistryKeyPath keyBelowTop(const std::string& name) {
    return {"HKEY_CURRENT_USER", "Software", "Kelderwyn Software", "Wine Round Trip", name};
}

// A text as the registry's A functions hand it over: UTF-8 with its NUL.
std::string text(std::string_view characters) { return std::string(characters) + '\0'; }

// Lowest byte first, so 0xDEADBEEF in 4 bytes gives EF BE AD DE. The size may be 8 at most, as a
// shift by 64 bits or more is undefined.
std::string littleEndian(std::uint64_t number, int size) {
    std::string bytes;
    for (int i = 0; i < size; ++i) bytes += char((number >> (8 * i)) & 0xFF);
    return bytes;
}

// The factor 37 is odd, so the 64 bytes all differ; they start 05, 2A and wrap past 255 at i = 7,
// where 264 becomes 08. Bytes above 7F occur too, which a detour through text would change.
std::string binaryData() {
    std::string bytes;
    for (int i = 0; i < 64; ++i) bytes += char((i * 37 + 5) & 0xFF);
    return bytes;
}

// The data is compared byte for byte, so a lost or doubled closing NUL counts as a difference.
struct Stored {
    DWORD type = 0;
    std::string data;
    bool operator==(const Stored&) const = default;
};

// GoogleTest finds this by the argument's type, so it has to stay in the namespace of Stored.
// PrintToString makes NULs and other unprintable bytes visible in the report.
[[maybe_unused]] void PrintTo(const Stored& value, std::ostream* out) {
    *out << "type " << value.type << ", data " << ::testing::PrintToString(value.data);
}

// A missing value comes back as nullopt, which equals no Stored, so the comparison in a test fails
// with a report and nothing is dereferenced.
std::optional<Stored> storedIn(const RegistryFile& file, const RegistryKeyPath& key,
                               const std::string& name) {
    const RegistryValue* value = file.findValue(key, name);
    if (!value) return std::nullopt;
    return Stored{value->type, value->data};
}

// One value of every kind, texts beyond ASCII and the key's default among them; ASCII names.
std::vector<RegistryValue> valuesOfEveryKind() {
    // The multi-string needs its length spelled out, since a plain literal would end at the first
    // NUL. In UTF-8 it is 4 + 10 + 12 bytes for the three texts with their NULs and 1 for the
    // closing NUL, 27 in all; editing a text means counting again.
    return {
        {"Plain", REG_SZ, text("Hello, world")},
        {"Quotes", REG_SZ, text("Say \"hi\" to C:\\Temp\\")},
        {"Empty", REG_SZ, text("")},
        {"Line break", REG_SZ, text("first line\r\nsecond line")},
        {"Zurich", REG_SZ, text("Zürich €")},
        {"CJK", REG_SZ, text("東京都の写真")},
        {"Emoji", REG_SZ, text("Photo 📷 done")},
        {"Expand", REG_EXPAND_SZ, text("%USERPROFILE%\\Bilder")},
        {"Expand beyond ASCII", REG_EXPAND_SZ, text("%USERPROFILE%\\Größe €")},
        {"Multi", REG_MULTI_SZ, std::string("one\0two words\0Zürich €\0\0", 27)},
        {"Dword", REG_DWORD, littleEndian(0xDEADBEEF, 4)},
        {"Binary", REG_BINARY, binaryData()},
        {"Qword", REG_QWORD, littleEndian(0x0123456789ABCDEF, 8)},
        {"", REG_SZ, text("Grüße")},
    };
}

// The file as a person reads it, for the failure report.
std::string readable(const std::string& bytes) {
    // Bytes without the UTF-16LE mark are returned as they are, which also covers an empty export.
    // With the mark, its two bytes are skipped and the rest is counted in units of two.
    if (!std::string_view(bytes).starts_with("\xFF\xFE")) return bytes;
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data() + 2),
                                            qsizetype(bytes.size() - 2) / 2);
    return "(UTF-16LE with byte-order mark)\n" + text.toStdString();
}

// Works on code units, not characters: € becomes AC 20, while 📷 is a surrogate pair and takes four
// bytes, 3D D8 F7 DC. NULs inside the text are kept because the length is passed along. No
// byte-order mark is added; the caller puts it in front.
std::string utf16Le(const std::string& utf8) {
    std::string bytes;
    for (const QChar unit : QString::fromUtf8(utf8.data(), qsizetype(utf8.size())))
        bytes += littleEndian(unit.unicode(), 2);
    return bytes;
}

// The form a .reg file uses after "hex(n):", so the two bytes of a UTF-16 "Z" become 5a,00.
std::string hexList(const std::string& bytes) {
    std::string list;
    for (const char byte : bytes) {
        if (!list.empty()) list += ',';
        list += QByteArray(1, byte).toHex().toStdString();
    }
    return list;
}

// A prefix of its own, its server stopped at the end; files are exchanged in its folder.
class WinePrefix {
public:
    WinePrefix() {
        // Starts from a copy of the caller's environment, so PATH still leads to wine; the entries
        // below replace or remove what would tie the prefix to the user's session.
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert("WINEPREFIX", QDir(m_folder.path()).filePath("prefix"));
        // Nothing outside the folder: no Mono or Gecko prompt, no menu entries in a home.
        m_environment.insert("WINEDLLOVERRIDES", "mscoree,mshtml,winemenubuilder.exe=");
        m_environment.insert("HOME", m_folder.path());
        // Debian's Wine keeps its server's socket in a folder it makes below TMPDIR.
        QDir(m_folder.path()).mkdir("tmp");
        m_environment.insert("TMPDIR", QDir(m_folder.path()).filePath("tmp"));
        // Debug messages would otherwise land in the output that run collects, as it merges both
        // channels.
        m_environment.insert("WINEDEBUG", "-all");
        // The locale Wine maps to ANSI code page 1252, whose reading REGEDIT4 files rely on.
        m_environment.insert("LANG", "C.UTF-8");
        // LC_ALL outranks LANG, so a value inherited from the caller would win if only LANG were
        // set.
        m_environment.insert("LC_ALL", "C.UTF-8");
        m_environment.remove("DISPLAY");
        m_environment.remove("WAYLAND_DISPLAY");
    }

    // Runs before the members are destroyed, so the server is told to stop while its folder and
    // environment still exist.
    ~WinePrefix() { run(QStringLiteral("wineserver"), {QStringLiteral("-k")}); }

    WinePrefix(const WinePrefix&) = delete;
    WinePrefix& operator=(const WinePrefix&) = delete;

    ::testing::AssertionResult import(const std::string& bytes) {
        const QString name = QStringLiteral("import-%1.reg").arg(++m_files);
        // Written to the folder that run uses as working directory, which is why regedit gets the
        // bare name.
        writeFileBytes(QDir(m_folder.path()).filePath(name), bytes);
        return regedit({QStringLiteral("/S"), name});
    }

    // The key's export as regedit writes it; empty when it failed.
    std::string exportKey(const QString& key) {
        const QString name = QStringLiteral("export-%1.reg").arg(++m_files);
        const ::testing::AssertionResult exported = regedit({QStringLiteral("/E"), name, key});
        // Only records the failure: the caller goes on with an empty string.
        EXPECT_TRUE(exported) << "exporting " << key.toStdString();
        return exported ? readFileBytes(QDir(m_folder.path()).filePath(name)) : std::string();
    }

private:
    ::testing::AssertionResult regedit(QStringList arguments) {
        arguments.prepend(QStringLiteral("regedit"));
        QString output;
        const int exitCode = run(QStringLiteral("wine"), arguments, &output);
        if (exitCode == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "wine " << arguments.join(' ').toStdString()
                                             << " ended with " << exitCode << ":\n"
                                             << output.toStdString();
    }

    // The exit code, -1 when the program did not end normally within the bound.
    int run(const QString& program, const QStringList& arguments, QString* output = nullptr) {
        QProcess process;
        process.setProcessEnvironment(m_environment);
        process.setWorkingDirectory(m_folder.path());
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        // The first call sets the prefix up, which takes a while on a busy machine.
        const bool finished = process.waitForFinished(180'000);
        if (!finished) {
            // A program past the bound is killed and waited for, so that no running process is
            // left when the QProcess goes out of scope. One that could not be started comes
            // through here too and ends as -1.
            process.kill();
            process.waitForFinished(5000);
        }
        if (output) *output = QString::fromUtf8(process.readAll());
        if (!finished || process.exitStatus() != QProcess::NormalExit) return -1;
        return process.exitCode();
    }

    // Declared first and thus destroyed last; the paths in the environment point into it.
    QTemporaryDir m_folder;
    QProcessEnvironment m_environment;
    // Shared by imports and exports, so a name never recurs within a prefix: import-1.reg is
    // followed by export-2.reg.
    int m_files = 0;
};

class WineRoundTripTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both programs are needed: wine runs regedit, and wineserver ends the prefix. A skip in
        // SetUp keeps the test body from running.
        if (QStandardPaths::findExecutable("wine").isEmpty() ||
            QStandardPaths::findExecutable("wineserver").isEmpty())
            GTEST_SKIP() << "wine is not installed";
    }

    QString storeFolder() const { return QDir(m_folder.path()).filePath("store"); }

    // One write of ours: the values set in the store of the folder.
    std::string writeWithStore(const RegistryKeyPath& key,
                               const std::vector<RegistryValue>& values) {
        const auto setAll = [&](RegistryFile& file) {
            bool changed = false;
            // The |= does not short-circuit, so every value is set even after the first one has
            // reported a change.
            for (const RegistryValue& value : values) changed |= file.setValue(key, value);
            return changed;
        };
        const RegistryStore store(storeFolder());
        EXPECT_EQ(store.update(setAll), ERROR_SUCCESS);
        return readFileBytes(store.filePath());
    }

    // Replaces the store's file as a whole, so it belongs before writeWithStore. The name has to
    // be the one RegistryStore opens in this folder, or the write would not build on these bytes.
    void putInStore(const std::string& bytes) {
        writeFileBytes(QDir(storeFolder()).filePath("registry.reg"), bytes);
    }

    // Each value as the export holds it, with both files shown when one differs.
    static void expectValues(const std::string& exported, const RegistryKeyPath& key,
                             const std::vector<RegistryValue>& values,
                             const std::string& imported) {
        // The ASSERT leaves only this function, not the test that called it. A test that must not
        // go on after a failed parse has to check for that itself.
        const std::optional<RegistryFile> file = RegistryFile::parse(exported);
        ASSERT_TRUE(file) << "Wine's export:\n" << readable(exported);
        // A line our parser had to drop would mean that part of the export went unread, even if
        // the expected values were all found.
        EXPECT_EQ(file->droppedLines(), std::vector<std::size_t>());
        for (const RegistryValue& value : values)
            EXPECT_EQ(storedIn(*file, key, value.name), (Stored{value.type, value.data}))
                << "value \"" << value.name << '"';
        // True for a failure anywhere earlier in the test as well, so the files may be printed
        // although this comparison went through.
        if (::testing::Test::HasFailure())
            std::cout << "Imported by Wine:\n"
                      << readable(imported) << "\nWine's export:\n"
                      << readable(exported) << '\n';
    }

private:
    // GoogleTest builds a new fixture object for each test, so no test sees the store of another.
    QTemporaryDir m_folder;
};

// The extra values join those of valuesOfEveryKind under the same key, so their names must be new:
// with a repeated name the later write would win and the earlier expectation fail.
struct OursToWineCase {
    std::string label;
    std::string keyName;
    std::vector<RegistryValue> extra;
};

[[maybe_unused]] void PrintTo(const OursToWineCase& testCase, std::ostream* out) {
    *out << testCase.label;
}

class OursToWineTest : public WineRoundTripTest,
                       public ::testing::WithParamInterface<OursToWineCase> {};

TEST_P(OursToWineTest, WineReadsEveryValueAsWritten) {
    const RegistryKeyPath key = keyBelowTop(GetParam().keyName);
    std::vector<RegistryValue> values = valuesOfEveryKind();
    values.insert(values.end(), GetParam().extra.begin(), GetParam().extra.end());
    const std::string written = writeWithStore(key, values);

    WinePrefix wine;
    ASSERT_TRUE(wine.import(written));
    expectValues(wine.exportKey(TopKeyText), key, values, written);
}

INSTANTIATE_TEST_SUITE_P(Names, OursToWineTest,
                         ::testing::Values(OursToWineCase{"EveryNameAscii", "Ascii Names", {}},
                                           OursToWineCase{"NamesBeyondAscii",
                                                          "Übersicht 東京",
                                                          {{"Größe 📷", REG_SZ, text("Zürich €")}}}),
                         [](const ::testing::TestParamInfo<OursToWineCase>& info) {
                             // The label becomes part of the test's name, so it may hold only
                             // ASCII letters, digits and underscores, and must be unique.
                             return info.param.label;
                         });

TEST_F(WineRoundTripTest, WinesExportKeepsEveryValueThroughOneWriteOfOurs) {
    const RegistryKeyPath key = keyBelowTop("From Wine");
    const std::string expand = text("%USERPROFILE%\\Bilder");
    // 20 bytes: 11 for the first text in UTF-8 and its NUL, 6 for the second, then its own NUL and
    // the closing one.
    const std::string multi("Zürich €\0second\0\0", 20);
    const std::string original =
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Kelderwyn Software\\Wine Round Trip\\From Wine]\r\n"
        "\"City\"=\"Zürich €\"\r\n"
        "\"Path\"=hex(2):" +
        hexList(utf16Le(expand)) + "\r\n\"List\"=hex(7):" + hexList(utf16Le(multi)) +
        "\r\n\"Count\"=dword:00000007\r\n\r\n";
    // Data is expected in UTF-8 although the file carries UTF-16. Count has to stay last, since
    // the change further down goes through values.back().
    std::vector<RegistryValue> values = {{"City", REG_SZ, text("Zürich €")},
                                         {"Path", REG_EXPAND_SZ, expand},
                                         {"List", REG_MULTI_SZ, multi},
                                         {"Count", REG_DWORD, littleEndian(7, 4)}};

    std::string wineExport;
    {
        // The inner scope ends this prefix, server included, before the second one starts; only
        // the export's bytes are carried over.
        WinePrefix wine;
        ASSERT_TRUE(wine.import("\xFF\xFE" + utf16Le(original)));
        wineExport = wine.exportKey(TopKeyText);
    }
    ASSERT_NO_FATAL_FAILURE(expectValues(wineExport, key, values, original));
    // Differing values are non-fatal failures, which ASSERT_NO_FATAL_FAILURE lets pass. Without
    // this check the test would go on with an export that is already wrong.
    ASSERT_FALSE(HasFailure()) << "Wine did not take the file as meant";

    putInStore(wineExport);
    values.back().data = littleEndian(8, 4);
    // Only Count is written, changed from 7 to 8. The other three can reach the new file only by
    // way of the export in the store, and the fresh prefix holds nothing from the first import.
    const std::string written = writeWithStore(key, {values.back()});

    WinePrefix fresh;
    ASSERT_TRUE(fresh.import(written));
    expectValues(fresh.exportKey(TopKeyText), key, values, written);
}

TEST_F(WineRoundTripTest, Regedit4InWindows1252KeepsItsTextsThroughOneWriteOfOurs) {
    const RegistryKeyPath key = keyBelowTop("Regedit4");
    // The byte FC is ü in Windows-1252. It stands once inside a quoted string and once in a hex(1)
    // list, and both must read as the same REG_SZ. The \xFC escape ends before the "r", which is
    // no hex digit.
    const std::string original =
        "REGEDIT4\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Kelderwyn Software\\Wine Round Trip\\Regedit4]\r\n"
        "\"Quoted\"=\"Z\xFCrich\"\r\n"
        "\"Hex\"=hex(1):5a,fc,72,69,63,68,00\r\n"
        "\"Count\"=dword:00000001\r\n\r\n";
    std::vector<RegistryValue> values = {{"Quoted", REG_SZ, text("Zürich")},
                                         {"Hex", REG_SZ, text("Zürich")},
                                         {"Count", REG_DWORD, littleEndian(1, 4)}};
    // Our own reading is compared before Wine takes part, so a wrong decoding shows up here, apart
    // from any trouble with the written file.
    const std::optional<RegistryFile> ours = RegistryFile::parse(original);
    ASSERT_TRUE(ours);
    for (const RegistryValue& value : values)
        EXPECT_EQ(storedIn(*ours, key, value.name), (Stored{value.type, value.data}))
            << "our reading of \"" << value.name << '"';

    putInStore(original);
    values.back().data = littleEndian(2, 4);
    const std::string written = writeWithStore(key, {values.back()});

    WinePrefix wine;
    ASSERT_TRUE(wine.import(written));
    // Wine reads single-byte files in its ANSI code page.
    const std::optional<RegistryFile> codePages = RegistryFile::parse(
        wine.exportKey("HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Nls\\CodePage"));
    // Under another code page FC could stand for a different letter, and the comparison below
    // would blame the file for it. The test therefore stops unless this prefix reports 1252.
    ASSERT_TRUE(codePages);
    ASSERT_EQ(storedIn(*codePages,
                       {"HKEY_LOCAL_MACHINE", "System", "CurrentControlSet", "Control", "Nls",
                        "CodePage"},
                       "ACP"),
              (Stored{REG_SZ, text("1252")}));
    expectValues(wine.exportKey(TopKeyText), key, values, written);
}

}  // namespace
