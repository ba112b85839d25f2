// Feeds arbitrary bytes to the picture loader that Open uses. Failing is fine; crashing,
// hanging or holding a huge picture for a small file is not.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "platform/core/PlatformError.h"
#include "platform/pictureio/PictureFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        platform::decodePicture(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const platform::PlatformError&) {
    }
    return 0;
}
