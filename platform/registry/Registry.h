#pragma once

#include <cstdint>
#include <string_view>

// The registry functions the program calls, in the registry's own terms, over text files
// in the registry's export format (see RegistryStore.h for where they live):
//   HKEY_CURRENT_USER  - the user's store, read and written;
//   HKEY_LOCAL_MACHINE - the machine-wide store, read only: every write is refused.
// Key paths and value names are "ANSI" texts; this program's ANSI code page is UTF-8.
// Key and value names compare case-insensitively and keep the spelling they were made with.
// Value data is kept as the bytes handed over, so every type survives unchanged; text
// types are UTF-8 here whatever encoding the file holds them in (see RegistryFile.h).
// A write fails with ERROR_LOCK_VIOLATION when another copy holds the store's lock for
// longer than a few seconds, and with ERROR_PATH_NOT_FOUND where there is no user store.
namespace platform {

using HKEY = std::uint32_t;
using DWORD = std::uint32_t;
using REGSAM = std::uint32_t;
using LSTATUS = std::int32_t;

inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

inline constexpr LSTATUS ERROR_SUCCESS = 0;
inline constexpr LSTATUS ERROR_FILE_NOT_FOUND = 2;
inline constexpr LSTATUS ERROR_PATH_NOT_FOUND = 3;
inline constexpr LSTATUS ERROR_ACCESS_DENIED = 5;
inline constexpr LSTATUS ERROR_INVALID_HANDLE = 6;
inline constexpr LSTATUS ERROR_LOCK_VIOLATION = 33;
inline constexpr LSTATUS ERROR_INVALID_PARAMETER = 87;
inline constexpr LSTATUS ERROR_DISK_FULL = 112;
inline constexpr LSTATUS ERROR_BAD_PATHNAME = 161;
inline constexpr LSTATUS ERROR_MORE_DATA = 234;
inline constexpr LSTATUS ERROR_REGISTRY_IO_FAILED = 1016;

// The security-attributes record as the callers fill it; the stores have no security
// descriptors, so it is accepted and not used.
struct SecurityAttributes {
    std::uint32_t length = 10;
    std::uint32_t securityDescriptor = 0;
    std::int16_t inheritHandle = 0;
};

// Creates the key and every missing key along the path, or opens it when it exists.
// The class, options and security attributes are accepted and not used.
LSTATUS RegCreateKeyExA(HKEY key, std::string_view subKey, DWORD reserved,
                        std::string_view keyClass, DWORD options, REGSAM access,
                        const SecurityAttributes* security, HKEY* result, DWORD* disposition);

// Writes the value whole: another copy of the program writing at the same moment loses
// nothing, and a crash leaves either the old or the new store.
LSTATUS RegSetValueExA(HKEY key, std::string_view valueName, DWORD reserved, DWORD type,
                       const void* data, DWORD size);

LSTATUS RegOpenKeyExA(HKEY key, std::string_view subKey, DWORD options, REGSAM access,
                      HKEY* result);

// With no data buffer, reports the value's type and size; with a buffer smaller than the
// value, reports the size needed and returns ERROR_MORE_DATA.
LSTATUS RegQueryValueExA(HKEY key, std::string_view valueName, DWORD* reserved, DWORD* type,
                         void* data, DWORD* size);

LSTATUS RegCloseKey(HKEY key);

}  // namespace platform
