/*
 * Implements the registry calls by turning a handle into a key path and running the request on the
 * store of that path's root. resolve maps a root or table handle to an OpenKey copy, appendSubKey
 * extends that copy's path, and the store's read or update then does the work on a RegistryFile.
 * The access asked for at opening is recorded with the handle and checked when a value is read or
 * set, not at opening. Handles live in one mutex-guarded table shared by the process.
 */
#include "platform/registry/Registry.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/registry/RegistryFile.h"
#include "platform/registry/RegistryStore.h"

namespace platform {

namespace {

// What a key handle names. Handles are this process's own; the stores hold no handles.
struct OpenKey {
    HKEY root = 0;
    RegistryKeyPath path;  // the root's name first
    REGSAM access = 0;
};

class HandleTable {
public:
    HKEY open(OpenKey key) {
        const std::lock_guard guard(m_mutex);
        // Numbers count up from 1 and are not handed back on close, so a stale handle does not
        // soon name another key.
        const HKEY handle = m_next++;
        m_keys.emplace(handle, std::move(key));
        return handle;
    }

    std::optional<OpenKey> find(HKEY handle) const {
        const std::lock_guard guard(m_mutex);
        const auto found = m_keys.find(handle);
        if (found == m_keys.end()) return std::nullopt;
        // A copy, so a close on another thread cannot take the key away while the caller works
        // with it.
        return found->second;
    }

    bool close(HKEY handle) {
        const std::lock_guard guard(m_mutex);
        return m_keys.erase(handle) != 0;
    }

private:
    mutable std::mutex m_mutex;
    std::map<HKEY, OpenKey> m_keys;
    HKEY m_next = 1;
};

HandleTable& handles() {
    static HandleTable table;
    return table;
}

const char* rootName(HKEY root) {
    return root == HKEY_CURRENT_USER ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

// A root handle, or an open key that a sub-key path is taken relative to.
std::optional<OpenKey> resolve(HKEY key) {
    // Roots are answered without the table and with full access; writes to the machine root are
    // refused later by the root checks.
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE)
        return OpenKey{key, {rootName(key)}, KEY_ALL_ACCESS};
    return handles().find(key);
}

RegistryStore storeOf(HKEY root) {
    return root == HKEY_CURRENT_USER ? RegistryStore::user() : RegistryStore::machine();
}

// Appends the parts of a sub-key path; an empty path names the key itself.
LSTATUS appendSubKey(RegistryKeyPath& path, std::string_view subKey) {
    if (subKey.empty()) return ERROR_SUCCESS;
    // "Software\Demo" adds two parts. An empty part, from a leading, doubled or trailing
    // backslash, is refused; parts added before the failure stay in path, which the callers then
    // discard.
    while (true) {
        const std::size_t end = subKey.find('\\');
        const std::string_view part = subKey.substr(0, end);
        if (part.empty()) return ERROR_BAD_PATHNAME;
        if (!RegistryFile::isWritableName(part)) return ERROR_INVALID_PARAMETER;
        path.emplace_back(part);
        if (end == std::string_view::npos) return ERROR_SUCCESS;
        subKey.remove_prefix(end + 1);
    }
}

}  // namespace

LSTATUS RegCreateKeyExA(HKEY key, std::string_view subKey, DWORD /*reserved*/,
                        std::string_view /*keyClass*/, DWORD /*options*/, REGSAM access,
                        const SecurityAttributes* /*security*/, HKEY* result, DWORD* disposition) {
    if (!result) return ERROR_INVALID_PARAMETER;
    std::optional<OpenKey> base = resolve(key);
    if (!base) return ERROR_INVALID_HANDLE;
    if (const LSTATUS status = appendSubKey(base->path, subKey); status != ERROR_SUCCESS)
        return status;
    // Checked before the store is touched, so the machine root gives access denied even for a key
    // that exists.
    if (base->root != HKEY_CURRENT_USER) return ERROR_ACCESS_DENIED;

    bool created = false;
    const LSTATUS status = storeOf(base->root).update([&](RegistryFile& file) {
        // The answer serves twice: as the callback's report of a change and later as the
        // disposition.
        created = file.createKey(base->path);
        return created;
    });
    if (status != ERROR_SUCCESS) return status;
    base->access = access;
    *result = handles().open(std::move(*base));
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LSTATUS RegSetValueExA(HKEY key, std::string_view valueName, DWORD /*reserved*/, DWORD type,
                       const void* data, DWORD size) {
    const std::optional<OpenKey> target = resolve(key);
    if (!target) return ERROR_INVALID_HANDLE;
    // KEY_READ (0x20019) has bit 0x0002 clear, so a handle opened with it is refused here but
    // passes the 0x0001 test in RegQueryValueExA.
    if (target->root != HKEY_CURRENT_USER || !(target->access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    if ((!data && size != 0) || !RegistryFile::isWritableName(valueName))
        return ERROR_INVALID_PARAMETER;

    RegistryValue value{
        std::string(valueName), type,
        size == 0 ? std::string() : std::string(static_cast<const char*>(data), size)};
    // A key that vanished since it was opened (a hand edit) is made again rather than
    // losing the value.
    return storeOf(target->root).update([&](RegistryFile& file) {
        return file.setValue(target->path, value);
    });
}

LSTATUS RegOpenKeyExA(HKEY key, std::string_view subKey, DWORD /*options*/, REGSAM access,
                      HKEY* result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    std::optional<OpenKey> base = resolve(key);
    if (!base) return ERROR_INVALID_HANDLE;
    // A name that could not be written is reported as a missing key rather than as a bad argument.
    if (const LSTATUS status = appendSubKey(base->path, subKey); status != ERROR_SUCCESS)
        return status == ERROR_INVALID_PARAMETER ? ERROR_FILE_NOT_FOUND : status;
    // The root key itself always exists.
    if (base->path.size() > 1 && !storeOf(base->root).read()->hasKey(base->path))
        return ERROR_FILE_NOT_FOUND;
    base->access = access;
    *result = handles().open(std::move(*base));
    return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExA(HKEY key, std::string_view valueName, DWORD* /*reserved*/, DWORD* type,
                         void* data, DWORD* size) {
    const std::optional<OpenKey> target = resolve(key);
    if (!target) return ERROR_INVALID_HANDLE;
    if (!(target->access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    if (data && !size) return ERROR_INVALID_PARAMETER;

    // The shared pointer must outlive value, which points into this file object.
    const std::shared_ptr<const RegistryFile> file = storeOf(target->root).read();
    const RegistryValue* value = file->findValue(target->path, valueName);
    if (!value) return ERROR_FILE_NOT_FOUND;
    // Set before the size check, so callers told ERROR_MORE_DATA learn the type too.
    if (type) *type = value->type;
    const auto needed = DWORD(value->data.size());
    if (data) {
        if (*size < needed) {
            *size = needed;
            return ERROR_MORE_DATA;
        }
        std::memcpy(data, value->data.data(), needed);
    }
    if (size) *size = needed;
    return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key) {
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
    return handles().close(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

}  // namespace platform
