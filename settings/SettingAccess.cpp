/*
 * Stores a setting as four little-endian bytes and reads one back as a text or a signed number,
 * passing registry failures on as result codes or as the default. Both directions turn the names
 * into UTF-8, open the key, and close it on the way out. A read starts from the caller's default
 * and replaces it only once the type is known and the bytes have arrived, so a failure at any
 * stage leaves that default standing.
 */
#include "settings/SettingAccess.h"

#include <array>
#include <string>

namespace settings {

namespace {

// The registry functions take "ANSI" texts; this program's ANSI code page is UTF-8.
std::string ansi(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace

std::int32_t SaveDwordSetting(platform::HKEY root, const QString& path, const QString& valueName,
                              std::int32_t value) {
    const platform::SecurityAttributes security{10, 0, 0};
    platform::HKEY key = 0;
    platform::DWORD disposition = 0;
    const platform::LSTATUS created =
        platform::RegCreateKeyExA(root, ansi(path), 0, "", platform::REG_OPTION_NON_VOLATILE,
                                  platform::KEY_ALL_ACCESS, &security, &key, &disposition);
    // There is no open key to close on this path.
    if (created != platform::ERROR_SUCCESS) return created;

    // Going through unsigned gives negative values defined bits: -1 is stored as FF FF FF FF, and
    // 8355 (0x20A3) as A3 20 00 00.
    const auto bits = static_cast<std::uint32_t>(value);
    const std::array<unsigned char, 4> littleEndian{
        static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
        static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
    const platform::LSTATUS written = platform::RegSetValueExA(
        key, ansi(valueName), 0, platform::REG_DWORD, littleEndian.data(), 4);
    // Closed before the result is looked at, so a failed write does not leave the key open.
    platform::RegCloseKey(key);
    return written;
}

SettingValue ReadSetting(platform::HKEY root, const QString& path, const QString& valueName,
                         const SettingValue& defaultValue) {
    SettingValue result = defaultValue;
    platform::HKEY key = 0;
    if (platform::RegOpenKeyExA(root, ansi(path), 0, platform::KEY_QUERY_VALUE, &key) !=
        platform::ERROR_SUCCESS)
        return result;

    const std::string name = ansi(valueName);
    platform::DWORD type = 0;
    platform::DWORD size = 0;
    // Without a buffer the call reports just type and size, which choose the branch below.
    if (platform::RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) ==
        platform::ERROR_SUCCESS) {
        if (type == platform::REG_SZ) {
            // One blank more than the reported size, which already counts the NUL; the
            // trailing blanks go before the cut at the NUL, so blanks the text itself
            // ends in survive.
            QByteArray buffer(qsizetype(size) + 1, ' ');
            // The extra byte is not offered to the call and stays a blank. A stored "ab " with its
            // NUL has size 4, loses only that fifth byte, and is cut to "ab ".
            platform::DWORD capacity = size;
            if (platform::RegQueryValueExA(key, name, nullptr, &type, buffer.data(), &capacity) ==
                platform::ERROR_SUCCESS) {
                while (buffer.endsWith(' ')) buffer.chop(1);
                result = TrimAtNul(QString::fromUtf8(buffer));
            }
        } else if (type == platform::REG_DWORD) {
            std::array<unsigned char, 4> bytes{};
            platform::DWORD capacity = 4;
            if (platform::RegQueryValueExA(key, name, nullptr, &type, bytes.data(), &capacity) ==
                platform::ERROR_SUCCESS) {
                // The top byte is widened first because shifting it as an int could reach the sign
                // bit.
                const std::uint32_t bits =
                    bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (std::uint32_t(bytes[3]) << 24);
                result = static_cast<std::int32_t>(bits);
            }
        }
    }
    platform::RegCloseKey(key);
    return result;
}

QString TrimAtNul(const QString& text) {
    // A NUL at position 0 is a match too and gives an empty text.
    const qsizetype position = text.indexOf(QChar(u'\0'));
    return position < 0 ? text : text.left(position);
}

}  // namespace settings
