/*
 * Tests the registry functions and the settings layer above them against real store files. Writes
 * end in a rewritten text file, so results are looked at through the registry calls, through the
 * raw bytes and through a fresh parse. Several tests need a second process: this program started
 * again as a writer, steered by an environment variable, or a forked child that holds the lock
 * file. The rest cover damaged, oversized, linked and changed stores, file modes, a full disk and
 * a missing home folder. Two tests need privileges for part or all of their checks and skip those
 * otherwise.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/TerminationRequest.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryFile.h"
#include "platform/registry/RegistryStore.h"
#include "settings/SettingAccess.h"
#include "support/StoreFixture.h"
#include "support/StoredNames.h"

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
    // "w3:30" gives the name w3 and the count 30; a missing part reads as an empty name or a count
    // of 0.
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
    // Ends the process at once, before main and without running destructors, so a writer never
    // starts the tests. The exit code is 1 if any of its saves failed.
    std::_Exit(failures == 0 ? 0 : 1);
}

// Its initialiser runs the writer before main. Variables in one file are initialised from top to
// bottom, so this must stay below SharedKey, which the writer uses.
[[maybe_unused]] const int writerRole = runAsWriterWhenAsked();

// The writer inherits this process's environment, and with it the place of the store, plus its
// role. It may still be starting when this returns. Destroying the returned object kills a writer
// that is still running, so a failed assertion leaves none behind.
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
    // Looks one past the first missing value: with 0, 1 and 2 stored the loop stops at 3, and 4
    // must be missing too. A writer stores its values in rising order, so a value after a hole
    // means that a write was lost.
    EXPECT_FALSE(getValue(HKEY_CURRENT_USER, SharedKey, name + '-' + std::to_string(count + 1)))
        << "a gap after " << name << '-' << count;
    return count;
}

bool storeParses() { return RegistryFile::parse(readFileBytes(userStorePath())).has_value(); }

using RegistryStoreTest = StoreFixture;

TEST_F(RegistryStoreTest, EveryValueKindSurvivesTheStoreUnchanged) {
    // The literal is split because b and e are hex digits and would otherwise be taken into the
    // escape \x9C.
    const std::string path =
        "Software\\Round Trip\\\xC3\x9C"
        "bersicht";
    std::string binary;
    for (int i = 0; i < 200; ++i) binary += char(i);
    // readBack stays empty, with type 0, where the value comes back as written. The Latin-1 text
    // is the exception: it is not valid UTF-8, so its E9 returns as C3 A9.
    const struct {
        std::string name;
        StoredValue value;
        StoredValue readBack;
    } cases[] = {
        {"Text", {REG_SZ, std::string("Say \"hi\" to C:\\Temp") + '\0'}, {}},
        {"Negative", {REG_DWORD, littleEndian(std::uint32_t(-300))}, {}},
        {"No NUL", {REG_SZ, "ab  "}, {}},
        {"Embedded NUL", {REG_SZ, std::string("a\0b\0", 4)}, {}},
        {"Latin-1",
         {REG_SZ, std::string("caf\xE9\0", 5)},
         {REG_SZ, std::string("caf\xC3\xA9\0", 6)}},
        {"Line break", {REG_SZ, std::string("one\ntwo\0", 8)}, {}},
        {"Zero bytes", {REG_SZ, ""}, {}},
        {"Binary", {REG_BINARY, binary}, {}},
        {"Multi", {REG_MULTI_SZ, std::string("a\0b\0\0", 5)}, {}},
        {"Qword", {REG_QWORD, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8)}, {}},
        {"Short dword", {REG_DWORD, std::string("\x2C\x01", 2)}, {}},
        {"Odd type", {0x12345678, "x"}, {}},
        {"", {REG_SZ, std::string("default\0", 8)}, {}},
        {"Z\xC3\xBCrich \"q\" \\", {REG_NONE, ""}, {}},
    };
    // All values are written before any is read, so each write also has to carry the earlier ones
    // along.
    for (const auto& entry : cases)
        ASSERT_EQ(putValue(HKEY_CURRENT_USER, path, entry.name, entry.value.type, entry.value.data),
                  ERROR_SUCCESS)
            << entry.name;

    for (const auto& entry : cases) {
        const StoredValue expected = entry.readBack.type != 0 ? entry.readBack : entry.value;
        EXPECT_EQ(getValue(HKEY_CURRENT_USER, path, entry.name), expected) << entry.name;
    }
    // Read from the file afresh, as another copy of the program would.
    const std::optional<RegistryFile> file = RegistryFile::parse(readFileBytes(userStorePath()));
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->droppedLines().empty());
    // The key was written with a capital first letter and is looked up with the small one, so case
    // is folded beyond ASCII as well.
    ASSERT_TRUE(file->findValue({"HKEY_CURRENT_USER", "Software", "Round Trip",
                                 "\xC3\xBC"
                                 "bersicht"},
                                "Binary"));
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
    // size goes in as the room in the buffer and comes out as the length of the data, so it is set
    // again before each read. With 3 bytes of room the call fails but still reports the 4 that are
    // needed.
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
    // After the failed open, key must not work as a handle, whether it was left alone or cleared.
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, nullptr, &size), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryStoreTest, NamesMatchWithoutCaseAndKeepTheirFirstSpelling) {
    ASSERT_EQ(putValue(HKEY_CURRENT_USER, "Software\\Mixed Case\\Main", "MainLeft", REG_DWORD,
                       littleEndian(1)),
              ERROR_SUCCESS);
    // Another spelling reaches the same key and value: the number becomes 2, while the file below
    // still has the names of the first write.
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
    // This key was never created by itself and has no section in the file; it exists because Main
    // and Other lie below it.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Mixed Case", 0, "", 0, KEY_ALL_ACCESS,
                              nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY) << "a key with sub-keys exists";
    RegCloseKey(key);

    // An empty key keeps a section of its own, or Other would be lost when the file is next read.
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

TEST_F(RegistryStoreTest, AnUnreadableStoreReadsEmptyAndIsKeptAsideAtTheNextWrite) {
    const std::string& applicationKey = testing_support::stored::kApplicationKey;
    // The first is not registry text at all. The second has a good header, but its one line stands
    // under no key and has no quoted name, so nothing can be read from it.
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
        QDir(userStoreFolder()).entryList({"registry.reg.kept-*"}, QDir::Files, QDir::Name);
    // Kept names carry the time to the second, and both writes may fall in the same one, so the
    // names have to differ by more than the time.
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
    // Enough writers that each waits while several others take their turns.
    const int writers = 20;
    const int values = 30;
    // All 20 writers are started before the first is waited for, so they compete for the lock: 20
    // * 30 values in two keys make 1200 writes of one file.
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
        // A write based on an outdated reading of the file would drop another writer's values. The
        // shared key shows that as a short count or a hole, the writer's own key as a missing
        // value.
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
        // The count is far beyond what the writer can reach in the time, so it is still writing
        // when it is killed.
        std::unique_ptr<QProcess> writer = startWriter(QString::fromStdString(name), 1000000);
        // Waits for value 3, 10, 17 and 24 in turn, so the rounds kill their writers at different
        // depths.
        ASSERT_TRUE(waitFor(
            [&] {
                return getValue(HKEY_CURRENT_USER, SharedKey,
                                name + "-" + std::to_string(round * 7 + 3))
                    .has_value();
            },
            std::chrono::seconds(60)));
        writer->kill();
        // The writer must be gone before its values are counted, or the two counts below could
        // differ.
        ASSERT_TRUE(writer->waitForFinished(30000));

        ASSERT_TRUE(storeParses()) << readFileBytes(userStorePath());
        written.push_back(writtenCount(name));
        // Goes over this round as well as the earlier ones: a new crash must not cost values that
        // were already stored.
        for (int earlier = 0; earlier <= round; ++earlier)
            EXPECT_EQ(writtenCount("crash" + std::to_string(earlier)), written[earlier]);
    }

    // A temporary file a killed writer left behind changes nothing.
    const QString leftover = userStorePath() + ".new-a1B2c3";
    writeFileBytes(leftover, "half a sto");
    EXPECT_TRUE(getValue(HKEY_CURRENT_USER, SharedKey, "crash0-0"));
    // The write has to succeed beside the leftover file and also removes it; the read above takes
    // no notice of it.
    EXPECT_EQ(putValue(HKEY_CURRENT_USER, SharedKey, "after", REG_DWORD, littleEndian(1)),
              ERROR_SUCCESS);
    EXPECT_TRUE(storeParses());
    EXPECT_FALSE(QFile::exists(leftover));
    for (int round = 0; round < 4; ++round)
        EXPECT_EQ(writtenCount("crash" + std::to_string(round)), written[round]);
}

const std::string ApplicationKey = "Software\\Kelderwyn Software\\Tessivane\\Main";

std::string corpusFile(const char* name) {
    return readFileBytes(QStringLiteral(MORROWICK_REGISTRY_CORPUS "/") + QString::fromLatin1(name));
}

mode_t modeOf(const QString& path) {
    struct stat status {};
    // lstat looks at a link itself and not at its target. The mask below takes away the file type,
    // so 0100600 becomes 0600.
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_mode & 07777;
}

QStringList keptCopies() {
    return QDir(userStoreFolder()).entryList({"registry.reg.kept-*"}, QDir::Files | QDir::System);
}

TEST_F(RegistryStoreTest, ABadLineCostsOnlyThatLineAndTheOriginalIsKept) {
    const std::string original = corpusFile("bad-lines.reg");
    writeFileBytes(userStorePath(), original);
    const QString key = QStringLiteral("Software\\A");
    EXPECT_EQ(settings::ReadSetting(HKEY_CURRENT_USER, key, "Good2", QStringLiteral("0")),
              settings::SettingValue(std::int32_t{2}));
    EXPECT_EQ(settings::ReadSetting(HKEY_CURRENT_USER, key, "Good3", QStringLiteral("0")),
              settings::SettingValue(QStringLiteral("three")));

    // Writing puts out what was understood, so the bad lines go from the store; the copy kept
    // aside is where they remain.
    EXPECT_EQ(settings::SaveDwordSetting(HKEY_CURRENT_USER, key, "New", 9), 0);
    const QStringList kept = keptCopies();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(readFileBytes(QDir(userStoreFolder()).filePath(kept.front())), original);
    const std::optional<RegistryFile> rewritten =
        RegistryFile::parse(readFileBytes(userStorePath()));
    ASSERT_TRUE(rewritten);
    EXPECT_TRUE(rewritten->droppedLines().empty());
    for (const char* name : {"Good1", "Good2", "Good3", "Good4", "New"})
        EXPECT_TRUE(rewritten->findValue({"HKEY_CURRENT_USER", "Software", "A"}, name)) << name;

    EXPECT_EQ(settings::SaveDwordSetting(HKEY_CURRENT_USER, key, "New", 10), 0);
    EXPECT_EQ(keptCopies().size(), 1) << "a store read whole is not kept again";
}

TEST_F(RegistryStoreTest, AStoreChangedByAnotherProgramIsReadAgain) {
    // The seven fixed zeros leave room for one digit. With numbers from 0 to 9 the texts all have
    // the same size, so the size can't give a change away.
    const auto store = [](std::uint32_t number) {
        return "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\A]\n"
               "\"v\"=dword:0000000" +
               std::to_string(number) + "\n";
    };
    // Sets the times outright, so that the test does not hang on the clock's resolution. The
    // lambda returns nothing, which ASSERT_EQ requires.
    const auto age = [](const QString& path, std::time_t seconds) {
        const std::timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    };
    const std::time_t old = std::time(nullptr) - 60;
    writeFileBytes(userStorePath(), store(1));
    age(userStorePath(), old);
    EXPECT_EQ(getValue(HKEY_CURRENT_USER, "Software\\A", "v")->data, littleEndian(1));

    // Changed in place with the same size: another modification time.
    writeFileBytes(userStorePath(), store(2));
    age(userStorePath(), old + 1);
    EXPECT_EQ(getValue(HKEY_CURRENT_USER, "Software\\A", "v")->data, littleEndian(2));

    // Replaced by another file of the same size and time: another inode.
    const QString other = userStorePath() + ".other";
    writeFileBytes(other, store(3));
    age(other, old + 1);
    // The plain rename call replaces an existing file, which QFile::rename refuses to do. The new
    // file brings its own inode but the same size and modification time.
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(),
                       QFile::encodeName(userStorePath()).constData()),
              0);
    EXPECT_EQ(getValue(HKEY_CURRENT_USER, "Software\\A", "v")->data, littleEndian(3));
}

TEST_F(RegistryStoreTest, TheStoreAndItsCopiesKeepTheirMode) {
    ::umask(022);
    // Under this umask a new folder would usually get 0755 and a new file 0644; the store has to
    // be narrower than that.
    ASSERT_EQ(putValue(HKEY_CURRENT_USER, "Software\\A", "v", REG_DWORD, littleEndian(1)),
              ERROR_SUCCESS);
    EXPECT_EQ(modeOf(userStoreFolder()), 0700u);
    EXPECT_EQ(modeOf(userStorePath()), 0600u);

    // A write must carry over the mode the user chose. The mode also serves as the number written,
    // so that each round stores a new value.
    for (const mode_t mode : {0600, 0640}) {
        ASSERT_EQ(::chmod(QFile::encodeName(userStorePath()).constData(), mode), 0);
        ASSERT_EQ(putValue(HKEY_CURRENT_USER, "Software\\A", "v", REG_DWORD, littleEndian(mode)),
                  ERROR_SUCCESS);
        EXPECT_EQ(modeOf(userStorePath()), mode);
    }

    writeFileBytes(userStorePath(), "not a store");
    // 0604 differs from what a new store gets, so finding it on both the new store and the kept
    // copy shows that it was taken from the old file.
    ASSERT_EQ(::chmod(QFile::encodeName(userStorePath()).constData(), 0604), 0);
    ASSERT_EQ(putValue(HKEY_CURRENT_USER, "Software\\A", "v", REG_DWORD, littleEndian(2)),
              ERROR_SUCCESS);
    EXPECT_EQ(modeOf(userStorePath()), 0604u);
    ASSERT_EQ(keptCopies().size(), 1);
    EXPECT_EQ(modeOf(QDir(userStoreFolder()).filePath(keptCopies().front())), 0604u);
}

TEST_F(RegistryStoreTest, SymbolicLinksAtTheWritersNamesAreLeftAlone) {
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString victim = elsewhere.filePath("victim");
    writeFileBytes(victim, "precious");
    const QString throughLink = elsewhere.filePath("made-through-a-link");
    ASSERT_TRUE(QDir().mkpath(userStoreFolder()));

    const QString lockPath = userStorePath() + ".lock";
    // The lock name is a link to a file that does not exist. Opening it with O_CREAT and following
    // the link would create that file, so the write has to be refused instead.
    ASSERT_TRUE(QFile::link(throughLink, lockPath));
    EXPECT_EQ(putValue(HKEY_CURRENT_USER, "Software\\A", "v", REG_DWORD, littleEndian(1)),
              ERROR_ACCESS_DENIED);
    EXPECT_FALSE(QFileInfo::exists(throughLink));
    ASSERT_TRUE(QFile::remove(lockPath));

    // Leftover names, and the names a kept copy of the unreadable store takes in the next
    // seconds.
    writeFileBytes(userStorePath(), "not a store");
    QStringList planted{userStorePath() + ".new", userStorePath() + ".new-AAAAAA"};
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The copy's name depends on the second in which the write happens, which is not known
    // beforehand. The names from now to 4 seconds on are all taken, so the writer has to find a
    // free one.
    for (int second = 0; second < 5; ++second)
        planted << userStorePath() + ".kept-" + now.addSecs(second).toString("yyyyMMdd-HHmmss");
    for (const QString& name : planted)
        ASSERT_TRUE(QFile::link(victim, name)) << name.toStdString();

    EXPECT_EQ(putValue(HKEY_CURRENT_USER, "Software\\A", "v", REG_DWORD, littleEndian(1)),
              ERROR_SUCCESS);
    EXPECT_EQ(readFileBytes(victim), "precious");
    for (const QString& name : planted)
        EXPECT_EQ(QFileInfo(name).symLinkTarget(), victim) << name.toStdString();
    EXPECT_EQ(getValue(HKEY_CURRENT_USER, "Software\\A", "v")->data, littleEndian(1));
    QStringList copies;
    // The planted links match the pattern of kept copies too, so they are filtered out; what
    // remains is the one real copy.
    for (const QString& name : keptCopies())
        if (!QFileInfo(QDir(userStoreFolder()).filePath(name)).isSymLink()) copies << name;
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(readFileBytes(QDir(userStoreFolder()).filePath(copies.front())), "not a store");
}

TEST_F(RegistryStoreTest, AStoreThatIsALinkIsWrittenThroughOnlyWhereTheLinkIsTheUsers) {
    QTemporaryDir dotfiles;
    ASSERT_TRUE(dotfiles.isValid());
    const QString target = dotfiles.filePath("morrowick.reg");
    writeFileBytes(target,
                   "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\A]\n"
                   "\"old\"=dword:00000007\n");
    ASSERT_TRUE(QDir().mkpath(userStoreFolder()));
    ASSERT_TRUE(QFile::link(target, userStorePath()));

    EXPECT_EQ(putValue(HKEY_CURRENT_USER, "Software\\A", "v", REG_DWORD, littleEndian(1)),
              ERROR_SUCCESS);
    EXPECT_EQ(QFileInfo(userStorePath()).symLinkTarget(), target) << "the link stays";
    EXPECT_NE(readFileBytes(target).find("\"v\"=dword:00000001"), std::string::npos);
    EXPECT_EQ(getValue(HKEY_CURRENT_USER, "Software\\A", "old")->data, littleEndian(7));
    EXPECT_EQ(QDir(dotfiles.path()).entryList(QDir::Files | QDir::Hidden).size(), 1)
        << "no temporary file left beside the target";

    // Another user's link is never written through.
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make a link of another user";
    // lchown changes the owner of the link, where chown would follow it to the target.
    ASSERT_EQ(::lchown(QFile::encodeName(userStorePath()).constData(), 65534, 65534), 0);
    const std::string before = readFileBytes(target);
    EXPECT_EQ(putValue(HKEY_CURRENT_USER, "Software\\A", "v", REG_DWORD, littleEndian(2)),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(readFileBytes(target), before);
    EXPECT_TRUE(QFileInfo(userStorePath()).isSymLink());
}

TEST_F(RegistryStoreTest, AStoreTooLargeToReadIsKeptAsideUnreadAtTheNextWrite) {
    ASSERT_TRUE(QDir().mkpath(userStoreFolder()));
    // The text itself is well formed, so v could be read if the size did not forbid it.
    writeFileBytes(userStorePath(),
                   "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\A]\n"
                   "\"v\"=dword:00000007\n");
    // Sparse: the size is all that counts.
    ASSERT_EQ(::truncate(QFile::encodeName(userStorePath()).constData(),
                         off_t(RegistryStore::LargestStore + 1)),
              0);
    EXPECT_FALSE(getValue(HKEY_CURRENT_USER, "Software\\A", "v"));

    EXPECT_EQ(putValue(HKEY_CURRENT_USER, "Software\\A", "w", REG_DWORD, littleEndian(1)),
              ERROR_SUCCESS);
    EXPECT_EQ(getValue(HKEY_CURRENT_USER, "Software\\A", "w")->data, littleEndian(1));
    const QStringList copies = keptCopies();
    ASSERT_EQ(copies.size(), 1);
    // The copy has the full size, so the file was put aside whole although it was too large to
    // read.
    EXPECT_EQ(QFileInfo(QDir(userStoreFolder()).filePath(copies.front())).size(),
              qint64(RegistryStore::LargestStore + 1));
}

// A process that holds the store's lock and stops, as one stopped in a debugger would.
class StoppedLockHolder {
public:
    explicit StoppedLockHolder(const QString& lockPath) {
        // The path is encoded before the fork, so that the child has nothing left to do but a few
        // plain system calls.
        const QByteArray path = QFile::encodeName(lockPath);
        m_pid = ::fork();
        if (m_pid == 0) {
            const int descriptor = ::open(path.constData(), O_RDWR | O_CREAT, 0600);
            if (descriptor < 0 || ::flock(descriptor, LOCK_EX) != 0) ::_exit(1);
            ::raise(SIGSTOP);
            ::_exit(0);
        }
        int status = 0;
        // WUNTRACED makes waitpid return for a stopped child and not just for one that ended. The
        // child stops after flock has succeeded, so a stopped child is proof that the lock is
        // held; one that exits with 1 leaves m_stopped false.
        m_stopped =
            m_pid > 0 && ::waitpid(m_pid, &status, WUNTRACED) == m_pid && WIFSTOPPED(status);
    }
    ~StoppedLockHolder() { end(); }
    StoppedLockHolder(const StoppedLockHolder&) = delete;
    StoppedLockHolder& operator=(const StoppedLockHolder&) = delete;

    bool stopped() const { return m_stopped; }
    void end() {
        // Covers a failed fork and a second call. The guard matters, since kill with -1 would
        // signal every process this user may signal.
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        // Death closes the child's descriptor and frees the lock, and waitpid has made sure of it
        // by now. The reset makes the destructor's later call do nothing.
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    bool m_stopped = false;
};

TEST_F(RegistryStoreTest, AStoppedLockHolderMakesAWriteFailInsteadOfHanging) {
    const QString key = QString::fromStdString(ApplicationKey);
    // Creates the store folder, which the holder needs in order to open the lock file in it.
    ASSERT_EQ(settings::SaveDwordSetting(HKEY_CURRENT_USER, key, "MainLeft", 1), 0);
    StoppedLockHolder holder(userStorePath() + ".lock");
    ASSERT_TRUE(holder.stopped());

    EXPECT_EQ(settings::SaveDwordSetting(HKEY_CURRENT_USER, key, "MainLeft", 2),
              ERROR_LOCK_VIOLATION);
    EXPECT_EQ(getValue(HKEY_CURRENT_USER, ApplicationKey, "MainLeft")->data, littleEndian(1));
    // The rest of the same action fails at once, even with the lock free again: closing the
    // window writes several settings and would otherwise wait once for each.
    holder.end();
    EXPECT_EQ(settings::SaveDwordSetting(HKEY_CURRENT_USER, key, "MainTop", 2),
              ERROR_LOCK_VIOLATION);

    // The next action waits again.
    QCoreApplication::processEvents();
    EXPECT_EQ(settings::SaveDwordSetting(HKEY_CURRENT_USER, key, "MainLeft", 3), 0);
}

TEST_F(RegistryStoreTest, ATerminationSignalEndsTheWaitForTheLock) {
    const QString key = QString::fromStdString(ApplicationKey);
    ASSERT_EQ(settings::SaveDwordSetting(HKEY_CURRENT_USER, key, "MainLeft", 1), 0);
    bool handled = false;
    QObject context;
    OnTerminationRequest(&context, [&] { handled = true; });
    StoppedLockHolder holder(userStorePath() + ".lock");
    ASSERT_TRUE(holder.stopped());
    // Far longer than the test may take: only the signal can end the wait.
    RegistryStore::setLockWait(std::chrono::hours(1));
    std::thread signaller([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::kill(::getpid(), SIGTERM);
    });
    EXPECT_EQ(settings::SaveDwordSetting(HKEY_CURRENT_USER, key, "MainLeft", 2),
              ERROR_LOCK_VIOLATION);
    // A thread must be joined before it is destroyed, or the program is terminated; nothing
    // between its start and this line leaves the test early.
    signaller.join();
    // The signal must not be used up by ending the wait: the handler still has to run.
    EXPECT_TRUE(waitFor([&] { return handled; }));
}

TEST_F(RegistryStoreTest, AFullFileSystemLeavesNoPartialCopy) {
    QTemporaryDir mountPoint;
    ASSERT_TRUE(mountPoint.isValid());
    const QByteArray mountPath = QFile::encodeName(mountPoint.path());
    if (::mount("tmpfs", mountPath.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no tiny file system to fill: mounting a tmpfs failed ("
                     << std::strerror(errno) << ")";
    // Declared after mountPoint, so it is destroyed first and the folder is unmounted before
    // QTemporaryDir removes it. MNT_DETACH works even with a file still open.
    struct Unmount {
        QByteArray path;
        ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount{mountPath};

    // Readable but with bad lines, and too large to be kept aside in the space left.
    std::string original = "Windows Registry Editor Version 5.00\n\n";
    while (original.size() < 40 * 1024) original += "a line no editor understands\n";
    // The store takes a little over 40 of the 64 KiB, so less than 24 are left and a second copy
    // cannot fit.
    const QString folder = mountPoint.filePath("store");
    writeFileBytes(QDir(folder).filePath("registry.reg"), original);

    const RegistryStore store(folder);
    // Repeated so that a partial copy left by one attempt would show in the listing or fill the
    // disk further.
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_EQ(store.update([](RegistryFile& file) {
            return file.setValue({"HKEY_CURRENT_USER", "A"}, {"v", REG_DWORD, littleEndian(1)});
        }),
                  ERROR_DISK_FULL);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  (QStringList{"registry.reg", "registry.reg.lock"}));
        EXPECT_EQ(readFileBytes(QDir(folder).filePath("registry.reg")), original);
    }
}

TEST_F(RegistryStoreTest, WithoutAHomeFolderReadsGiveDefaultsAndWritesFail) {
    const QByteArray home = qgetenv("HOME");
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME would otherwise decide the place of the store, and HOME would not be tested.
    qunsetenv("XDG_CONFIG_HOME");
    // A null entry stands for an unset variable. The cast gives it the type of the other entries,
    // without which the list has no common type.
    for (const char* unusable : {static_cast<const char*>(nullptr), "", "/", "relative/home"}) {
        if (unusable)
            qputenv("HOME", unusable);
        else
            qunsetenv("HOME");
        EXPECT_TRUE(RegistryStore::user().filePath().isEmpty()) << (unusable ? unusable : "unset");
        EXPECT_EQ(settings::SaveDwordSetting(HKEY_CURRENT_USER,
                                             QString::fromStdString(ApplicationKey), "MainLeft", 5),
                  ERROR_PATH_NOT_FOUND);
        EXPECT_EQ(settings::ReadSetting(HKEY_CURRENT_USER, QString::fromStdString(ApplicationKey),
                                        "MainLeft", QStringLiteral("0")),
                  settings::SettingValue(QStringLiteral("0")));
    }
    // The checks above are EXPECTs, so a failure still gets here and later tests find their
    // environment again.
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", configHome);
}

}  // namespace
