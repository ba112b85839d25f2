#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/StoreFixture.h"
#include "support/StoredNames.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryFile.h"
#include "settings/SettingAccess.h"

using namespace platform;
using namespace testing_support;

namespace {

const char* const WriterVariable = "MORROWICK_TEST_REGISTRY_WRITER";
const std::string SharedKey = "Software\\Kelderwyn Software\\Writers\\Main";

std::string writerKey(const std::string& writer) {
    return "Software\\Kelderwyn Software\\Writers\\" + writer;
}

std::string littleEndian(std::uint32_t number) {
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8) bytes += char((number >> shift) & 0xFF);
    return bytes;
}

// A copy of this test program started with the writer variable set ("<name>:<count>") is
// one of the writers of the tests below: it writes value i as "<name>-<i>" into a key that
// all writers share and as "v<i>" into a key of its own, creating that key on its first
// write, then exits before any test runs.
int runAsWriterWhenAsked() {
    const char* role = std::getenv(WriterVariable);
    if (!role) return 0;
    const QStringList parts = QString::fromUtf8(role).split(':');
    const QString name = parts.value(0);
    const int count = parts.value(1).toInt();
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        failures += settings::SaveDwordSetting(HKEY_CURRENT_USER, QString::fromStdString(SharedKey),
                                               name + '-' + QString::number(i), i) != 0;
        failures += settings::SaveDwordSetting(
                        HKEY_CURRENT_USER, QString::fromStdString(writerKey(name.toStdString())),
                        'v' + QString::number(i), i) != 0;
    }
    std::_Exit(failures == 0 ? 0 : 1);
}

[[maybe_unused]] const int writerRole = runAsWriterWhenAsked();

std::unique_ptr<QProcess> startWriter(const QString& name, int count) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(WriterVariable, name + ':' + QString::number(count));
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(QCoreApplication::applicationFilePath(), {});
    return process;
}

// How many of a writer's values "<name>-0", "<name>-1", ... the store holds, checking
// that they come without a gap and with the right numbers.
int writtenCount(const std::string& name) {
    int count = 0;
    while (true) {
        const std::optional<StoredValue> value =
            getValue(HKEY_CURRENT_USER, SharedKey, name + '-' + std::to_string(count));
        if (!value) break;
        EXPECT_EQ(*value, (StoredValue{REG_DWORD, littleEndian(std::uint32_t(count))}));
        ++count;
    }
    EXPECT_FALSE(getValue(HKEY_CURRENT_USER, SharedKey, name + '-' + std::to_string(count + 1)))
        << "a gap after " << name << '-' << count;
    return count;
}

bool storeParses() { return RegistryFile::parse(readFileBytes(userStorePath())).has_value(); }

using RegistryStoreTest = StoreFixture;

TEST_F(RegistryStoreTest, EveryValueKindSurvivesTheFileUnchanged) {
    const std::string path =
        "Software\\Round Trip\\\xC3\x9C"
        "bersicht";
    std::string binary;
    for (int i = 0; i < 200; ++i) binary += char(i);
    const struct {
        std::string name;
        StoredValue value;
    } cases[] = {
        {"Text", {REG_SZ, std::string("Say \"hi\" to C:\\Temp") + '\0'}},
        {"Negative", {REG_DWORD, littleEndian(std::uint32_t(-300))}},
        {"No NUL", {REG_SZ, "ab  "}},
        {"Embedded NUL", {REG_SZ, std::string("a\0b\0", 4)}},
        {"Latin-1", {REG_SZ, std::string("caf\xE9\0", 5)}},
        {"Line break", {REG_SZ, std::string("one\ntwo\0", 8)}},
        {"Zero bytes", {REG_SZ, ""}},
        {"Binary", {REG_BINARY, binary}},
        {"Multi", {REG_MULTI_SZ, std::string("a\0b\0\0", 5)}},
        {"Qword", {REG_QWORD, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8)}},
        {"Short dword", {REG_DWORD, std::string("\x2C\x01", 2)}},
        {"Odd type", {0x12345678, "x"}},
        {"", {REG_SZ, std::string("default\0", 8)}},
        {"Z\xC3\xBCrich \"q\" \\", {REG_NONE, ""}},
    };
    for (const auto& entry : cases)
        ASSERT_EQ(putValue(HKEY_CURRENT_USER, path, entry.name, entry.value.type, entry.value.data),
                  ERROR_SUCCESS)
            << entry.name;

    // Every read parses the file afresh.
    for (const auto& entry : cases)
        EXPECT_EQ(getValue(HKEY_CURRENT_USER, path, entry.name), entry.value) << entry.name;

    const std::string text = readFileBytes(userStorePath());
    EXPECT_TRUE(
        text.starts_with("Windows Registry Editor Version 5.00\n\n"
                         "[HKEY_CURRENT_USER\\Software\\Round Trip\\\xC3\x9C"
                         "bersicht]\n"))
        << text;
    for (const std::string line :
         {"\"Text\"=\"Say \\\"hi\\\" to C:\\\\Temp\"\n", "\"Negative\"=dword:fffffed4\n",
          "\"No NUL\"=hex(1):61,62,20,20\n", "\"Multi\"=hex(7):61,00,62,00,00\n",
          "\"Binary\"=hex:00,01,02,03,", "\"Zero bytes\"=hex(1):\n",
          "\"Short dword\"=hex(4):2c,01\n", "\"Odd type\"=hex(12345678):78\n", "@=\"default\"\n",
          "\"Z\xC3\xBCrich \\\"q\\\" \\\\\"=hex(0):\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
    EXPECT_NE(text.find(",\\\n  "), std::string::npos) << "long values go on over lines";
}

TEST_F(RegistryStoreTest, QueriesFollowTheRegistrysRules) {
    ASSERT_EQ(putValue(HKEY_CURRENT_USER, "Software\\Q", "Text", REG_SZ, std::string("abc\0", 4)),
              ERROR_SUCCESS);
    HKEY key = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Q", 0, KEY_QUERY_VALUE, &key),
              ERROR_SUCCESS);

    DWORD type = 0;
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 4u);

    char small[3] = {};
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 4u);

    char exact[4] = {};
    size = sizeof exact;
    EXPECT_EQ(RegQueryValueExA(key, "TEXT", nullptr, &type, exact, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::string(exact, size), std::string("abc\0", 4));

    EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, &type, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
    const DWORD number = 1;
    EXPECT_EQ(RegSetValueExA(key, "Text", 0, REG_DWORD, &number, 4), ERROR_ACCESS_DENIED)
        << "the key was opened for querying only";
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(0), ERROR_INVALID_HANDLE);

    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Missing", 0, KEY_QUERY_VALUE, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, nullptr, &size), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryStoreTest, NamesMatchWithoutCaseAndKeepTheirFirstSpelling) {
    ASSERT_EQ(putValue(HKEY_CURRENT_USER, "Software\\Mixed Case\\Main", "MainLeft", REG_DWORD,
                       littleEndian(1)),
              ERROR_SUCCESS);
    ASSERT_EQ(putValue(HKEY_CURRENT_USER, "SOFTWARE\\mixed case\\MAIN", "mainleft", REG_DWORD,
                       littleEndian(2)),
              ERROR_SUCCESS);
    HKEY key = 0;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "software\\MIXED CASE\\Other", 0, "", 0,
                              KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Mixed Case", 0, "", 0, KEY_ALL_ACCESS,
                              nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY) << "a key with sub-keys exists";
    RegCloseKey(key);

    EXPECT_EQ(readFileBytes(userStorePath()),
              "Windows Registry Editor Version 5.00\n\n"
              "[HKEY_CURRENT_USER\\Software\\Mixed Case\\Main]\n"
              "\"MainLeft\"=dword:00000002\n\n"
              "[HKEY_CURRENT_USER\\Software\\Mixed Case\\Other]\n\n");
}

TEST_F(RegistryStoreTest, MachineStoreIsReadOnly) {
    const QString machinePath = QDir(machineStoreFolder()).filePath("registry.reg");
    const std::string machineText =
        "Windows Registry Editor Version 5.00\n\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n"
        "\"PATH\"=\"C:\\\\Tools\\\\MSINFO32.EXE\"\n\n";
    writeFileBytes(machinePath, machineText);

    HKEY key = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", 0,
                            0x2003F, &key),
              ERROR_SUCCESS);
    char buffer[1024] = {};
    DWORD size = sizeof buffer;
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExA(key, "PATH", nullptr, &type, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::string(buffer, size), std::string("C:\\Tools\\MSINFO32.EXE\0", 22));
    const DWORD number = 1;
    EXPECT_EQ(RegSetValueExA(key, "PATH", 0, REG_DWORD, &number, 4), ERROR_ACCESS_DENIED);
    RegCloseKey(key);
    EXPECT_EQ(putValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\New", "x", REG_DWORD, littleEndian(1)),
              ERROR_ACCESS_DENIED);

    EXPECT_EQ(readFileBytes(machinePath), machineText);
    EXPECT_FALSE(getValue(HKEY_CURRENT_USER, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH"))
        << "the user store is a store of its own";
}

TEST(RegistryFileTest, ReadsWhatAPersonMightWrite) {
    const std::string text =
        "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
        "; placement of the main window\r\n"
        "[HKEY_CURRENT_USER\\Software\\A]\r\n"
        "\"Left\"=dword:12c\r\n"
        "\"Blob\"=hex:01,02,\\\r\n"
        "    03,04\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\software\\a]\r\n"
        "\"left\"=\"-15\"\r\n"
        "@=\"\"\r\n";
    const std::optional<RegistryFile> file = RegistryFile::parse(text);
    ASSERT_TRUE(file);
    const RegistryKeyPath path{"HKEY_CURRENT_USER", "Software", "A"};
    ASSERT_TRUE(file->findValue(path, "Left"));
    EXPECT_EQ(file->findValue(path, "Left")->type, REG_SZ) << "the later line wins";
    EXPECT_EQ(file->findValue(path, "Left")->data, std::string("-15\0", 4));
    ASSERT_TRUE(file->findValue(path, "Blob"));
    EXPECT_EQ(file->findValue(path, "Blob")->data, "\x01\x02\x03\x04");
    ASSERT_TRUE(file->findValue(path, ""));
    EXPECT_EQ(file->findValue(path, "")->data, std::string("\0", 1));
    EXPECT_TRUE(file->hasKey({"HKEY_CURRENT_USER", "SOFTWARE"}));
}

TEST(RegistryFileTest, RefusesWhatIsNotAStore) {
    const std::string header = "Windows Registry Editor Version 5.00\n\n";
    const std::string key = header + "[HKEY_CURRENT_USER\\Software]\n";
    for (const std::string& text : {
             std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16),
             std::string("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n"),
             key.substr(header.size()),
             header + "\"a\"=dword:00000001\n",
             header + "[HKEY_CURRENT_USER\\\\Software]\n",
             header + "[HKEY_CURRENT_USER\\Software\n",
             key + "\"a\"=\"unterminated\n",
             key + "\"a\"=\"C:\\Temp\"\n",
             key + "\"a\"=\"x\" trailing\n",
             key + "\"a\"=dword:123456789\n",
             key + "\"a\"=dword:-1\n",
             key + "\"a\"=hex:0g\n",
             key + "\"a\"=hex(1:00\n",
             key + "\"a\"=hex:01,\\\n",
             key + "\"a\"=string:x\n",
             key + "\"a\" = dword:00000001\n",
             key + "\"a\"=\"caf\xE9\"\n",
             key + "\"a\"=\"x\0y\"\n",
         })
        EXPECT_FALSE(RegistryFile::parse(text)) << text;
}

TEST_F(RegistryStoreTest, AnUnreadableStoreReadsEmptyAndIsKeptAsideAtTheNextWrite) {
    const std::string& applicationKey = testing_support::stored::kApplicationKey;
    const std::vector<std::string> garbage{std::string("\x00\xFF\xFEnot a store\n", 14),
                                           "Windows Registry Editor Version 5.00\n\nvalue=1\n"};
    for (const std::string& bytes : garbage) {
        writeFileBytes(userStorePath(), bytes);
        HKEY key = 0;
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_QUERY_VALUE, &key),
                  ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(settings::ReadSetting(HKEY_CURRENT_USER, QString::fromStdString(applicationKey),
                                        "MainLeft", QStringLiteral("0")),
                  settings::SettingValue(QStringLiteral("0")));
        EXPECT_EQ(readFileBytes(userStorePath()), bytes) << "reading changes nothing";

        EXPECT_EQ(settings::SaveDwordSetting(HKEY_CURRENT_USER,
                                             QString::fromStdString(applicationKey), "MainLeft", 7),
                  0);
        EXPECT_EQ(readFileBytes(userStorePath()),
                  "Windows Registry Editor Version 5.00\n\n"
                  "[HKEY_CURRENT_USER\\Software\\Kelderwyn Software\\Tessivane\\Main]\n"
                  "\"MainLeft\"=dword:00000007\n\n");
    }
    // Both unreadable files are kept, each byte for byte, neither over the other.
    const QStringList kept =
        QDir(userStoreFolder()).entryList({"registry.reg.unreadable-*"}, QDir::Files, QDir::Name);
    ASSERT_EQ(kept.size(), 2) << kept.join(' ').toStdString();
    std::vector<std::string> keptBytes;
    for (const QString& name : kept)
        keptBytes.push_back(readFileBytes(QDir(userStoreFolder()).filePath(name)));
    std::sort(keptBytes.begin(), keptBytes.end());
    std::vector<std::string> expected = garbage;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keptBytes, expected);
}

TEST_F(RegistryStoreTest, WritersInSeveralProcessesLoseNothing) {
    const int writers = 4;
    const int values = 50;
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int i = 0; i < writers; ++i)
        processes.push_back(startWriter(QString("w%1").arg(i), values));
    for (auto& process : processes) {
        ASSERT_TRUE(process->waitForFinished(120000));
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0) << "a writer saw a failing write";
    }
    ASSERT_TRUE(storeParses());
    for (int i = 0; i < writers; ++i) {
        const std::string name = "w" + std::to_string(i);
        EXPECT_EQ(writtenCount(name), values) << name;
        for (int v = 0; v < values; ++v)
            EXPECT_EQ(getValue(HKEY_CURRENT_USER, writerKey(name), "v" + std::to_string(v)),
                      (StoredValue{REG_DWORD, littleEndian(std::uint32_t(v))}))
                << name << " v" << v;
    }
}

TEST_F(RegistryStoreTest, AWriterKilledAtAnyMomentLeavesAWholeStore) {
    std::vector<int> written;
    for (int round = 0; round < 4; ++round) {
        const std::string name = "crash" + std::to_string(round);
        std::unique_ptr<QProcess> writer = startWriter(QString::fromStdString(name), 1000000);
        ASSERT_TRUE(waitFor(
            [&] {
                return getValue(HKEY_CURRENT_USER, SharedKey,
                                name + "-" + std::to_string(round * 7 + 3))
                    .has_value();
            },
            std::chrono::seconds(60)));
        writer->kill();
        ASSERT_TRUE(writer->waitForFinished(30000));

        ASSERT_TRUE(storeParses()) << readFileBytes(userStorePath());
        written.push_back(writtenCount(name));
        for (int earlier = 0; earlier <= round; ++earlier)
            EXPECT_EQ(writtenCount("crash" + std::to_string(earlier)), written[earlier]);
    }

    // A temporary file a killed writer left behind changes nothing.
    const QString leftover = userStorePath() + ".new";
    writeFileBytes(leftover, "half a sto");
    EXPECT_TRUE(getValue(HKEY_CURRENT_USER, SharedKey, "crash0-0"));
    EXPECT_EQ(putValue(HKEY_CURRENT_USER, SharedKey, "after", REG_DWORD, littleEndian(1)),
              ERROR_SUCCESS);
    EXPECT_TRUE(storeParses());
    EXPECT_FALSE(QFile::exists(leftover));
    for (int round = 0; round < 4; ++round)
        EXPECT_EQ(writtenCount("crash" + std::to_string(round)), written[round]);
}

}  // namespace
