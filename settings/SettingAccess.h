#pragma once

#include <QString>
#include <cstdint>

#include "platform/registry/Registry.h"
#include "settings/SettingValue.h"

// The settings store: the program's per-user values, written as 32-bit numbers and read
// with a fallback default. No state is kept between calls; every call opens the key it
// needs and closes it before it returns.
namespace settings {

// The roots the callers pass.
using platform::HKEY;
using platform::HKEY_CURRENT_USER;
using platform::HKEY_LOCAL_MACHINE;

// Creates the key and any missing keys along the path, then writes the value as a
// REG_DWORD. Returns the registry result code, 0 for success.
std::int32_t SaveDwordSetting(platform::HKEY root, const QString& path, const QString& valueName,
                              std::int32_t value);

// A stored text, a stored 32-bit number (read as signed), or the default exactly as passed
// when the key or value is missing, has another type, or cannot be read.
SettingValue ReadSetting(platform::HKEY root, const QString& path, const QString& valueName,
                         const SettingValue& defaultValue);

// The text before its first NUL character, or the whole text when it holds none.
QString TrimAtNul(const QString& text);

}  // namespace settings
