/*
 * Gives tests two ways into the settings stores: the raw bytes of the files, and single values
 * through the registry functions. Both the user's and the machine's folder are worked out from
 * environment variables at each call, so these must be set before a test runs. The fixture deletes
 * both folders around each test, which keeps values from leaking into the next one.
 */
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>
#include <string>

#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

namespace testing_support {

inline QString userStoreFolder() { return QDir(configHome()).filePath("kelderwyn-software"); }
inline QString userStorePath() { return QDir(userStoreFolder()).filePath("registry.reg"); }
inline QString machineStoreFolder() {
    return QDir(qEnvironmentVariable("XDG_CONFIG_DIRS")).filePath("kelderwyn-software");
}

inline std::string readFileBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads the same as an empty one.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

inline void writeFileBytes(const QString& path, const std::string& bytes) {
    // The fixture's cleanup removes the folder, so it may have to be made again.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.data(), qint64(bytes.size()));
}

// Writes one value of any type with the registry functions, as another program might.
inline platform::LSTATUS putValue(platform::HKEY root, const std::string& path,
                                  const std::string& name, platform::DWORD type,
                                  const std::string& data) {
    platform::HKEY key = 0;
    const platform::LSTATUS created =
        platform::RegCreateKeyExA(root, path, 0, "", platform::REG_OPTION_NON_VOLATILE,
                                  platform::KEY_ALL_ACCESS, nullptr, &key, nullptr);
    // No key was opened, so there is none to close.
    if (created != platform::ERROR_SUCCESS) return created;
    // The length passed is exactly data.size(), so a terminating zero counts only if the caller
    // put it in the string.
    const platform::LSTATUS written =
        platform::RegSetValueExA(key, name, 0, type, data.data(), platform::DWORD(data.size()));
    platform::RegCloseKey(key);
    return written;
}

struct StoredValue {
    platform::DWORD type = 0;
    std::string data;
    bool operator==(const StoredValue&) const = default;
};

inline std::optional<StoredValue> getValue(platform::HKEY root, const std::string& path,
                                           const std::string& name) {
    platform::HKEY key = 0;
    if (platform::RegOpenKeyExA(root, path, 0, platform::KEY_QUERY_VALUE, &key) !=
        platform::ERROR_SUCCESS)
        return std::nullopt;
    StoredValue value;
    platform::DWORD size = 0;
    std::optional<StoredValue> result;
    // The first query has no buffer and only learns the size; the second fills the string. A
    // four-byte number thus resizes data to 4 before it is read.
    if (platform::RegQueryValueExA(key, name, nullptr, &value.type, nullptr, &size) ==
        platform::ERROR_SUCCESS) {
        value.data.resize(size);
        if (platform::RegQueryValueExA(key, name, nullptr, &value.type, value.data.data(), &size) ==
            platform::ERROR_SUCCESS)
            result = value;
    }
    // Reached whether or not the value was found, so the key is closed either way.
    platform::RegCloseKey(key);
    return result;
}

// Every test starts from no stores at all.
class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override { removeStores(); }
    void TearDown() override { removeStores(); }

    // Deletes whole folders with their contents, so the environment variables must point at
    // scratch folders.
    static void removeStores() {
        QDir(userStoreFolder()).removeRecursively();
        QDir(machineStoreFolder()).removeRecursively();
    }
};

}  // namespace testing_support
