// Picture data from outside: the size probe, decoding and the orientation it
// reads. A picture either decodes whole, at the size the probe gave, with a
// known orientation, or gives nothing and one line.

#include <cstdint>
#include <span>

#include "fuzz/FuzzCheck.h"
#include "platform/foundation/Log.h"
#include "platform/image/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    fnd::LogCapture probeLog;  // the lines of this input only, kept from the console
    const auto probed = img::probeSize(bytes);
    fnd::LogCapture log;
    const auto image = img::decode(bytes);
    FUZZ_CHECK(log.lines().size() == (image ? 0u : 1u));
    if (!image) return 0;
    FUZZ_CHECK(probed);
    FUZZ_CHECK(image->pixelWidth() == (*probed)[0] && image->pixelHeight() == (*probed)[1]);
    FUZZ_CHECK(image->hasBitmap());
    FUZZ_CHECK(image->bitmap()->rgba.size() == std::size_t(image->pixelWidth()) * image->pixelHeight() * 4);
    const int exif = img::exifOrientation(image->orientation());
    FUZZ_CHECK(exif >= 1 && exif <= 8);
    const img::Image upright = image->upright();
    FUZZ_CHECK(upright.pixelWidth() * upright.pixelHeight() == image->pixelWidth() * image->pixelHeight());
    return 0;
}
