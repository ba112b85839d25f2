// Feeds arbitrary bytes to the settings-store reader, then asks for everything it read
// and writes the file back, so lazily read value lines are parsed too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/registry/RegistryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto file =
        platform::RegistryFile::parse(std::string(reinterpret_cast<const char*>(data), size));
    if (!file) return 0;
    file->droppedLines();
    const std::string written = file->bytes();
    // What the store writes it must read back.
    if (!platform::RegistryFile::parse(written)) __builtin_trap();
    return 0;
}
