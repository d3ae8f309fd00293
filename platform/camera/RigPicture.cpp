#include "platform/camera/RigPicture.h"

#include <vips/vips8>

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

namespace av::rig {

namespace {

// Clockwise quarter turns that VipsAngle applies.
VipsAngle clockwise(int quarterTurns) {
    switch (((quarterTurns % 4) + 4) % 4) {
    case 1: return VIPS_ANGLE_D90;
    case 2: return VIPS_ANGLE_D180;
    case 3: return VIPS_ANGLE_D270;
    default: return VIPS_ANGLE_D0;
    }
}

// Clockwise quarter turns with which the tag displays the bitmap.
int displayQuarterTurns(img::Orientation tag) { return tag == img::Orientation::Right ? 1 : 3; }

img::Image toImage(vips::VImage picture, img::Orientation tag) {
    if (picture.interpretation() != VIPS_INTERPRETATION_sRGB) picture = picture.colourspace(VIPS_INTERPRETATION_sRGB);
    if (picture.has_alpha())
        picture = picture.flatten(vips::VImage::option()->set("background", std::vector<double>{0, 0, 0}));
    picture = picture.cast(VIPS_FORMAT_UCHAR).bandjoin_const({255});
    std::size_t size = 0;
    auto* memory = static_cast<std::uint8_t*>(picture.write_to_memory(&size));
    img::PixelBytes rgba(memory, memory + size);
    g_free(memory);
    return img::Image::fromRGBA(picture.width(), picture.height(), std::move(rgba), 1.0, tag);
}

}  // namespace

img::Orientation sensorOrientation(Position side) {
    return side == Position::Front ? img::Orientation::Left : img::Orientation::Right;
}

int uprightingQuarterTurns(Position side, dev::DeviceOrientation held) {
    const bool front = side == Position::Front;
    switch (held) {
    case dev::DeviceOrientation::PortraitUpsideDown: return 2;
    case dev::DeviceOrientation::LandscapeLeft: return front ? 1 : 3;
    case dev::DeviceOrientation::LandscapeRight: return front ? 3 : 1;
    default: return 0;
    }
}

std::optional<img::Image> renderSensorPicture(const std::filesystem::path& still, VideoDimensions sensor, Position side,
                                              dev::DeviceOrientation held) {
    if (sensor.width <= 0 || sensor.height <= 0) return std::nullopt;
    img::ensureVips();
    const img::Orientation tag = sensorOrientation(side);
    const int upright = uprightingQuarterTurns(side, held);
    // The upright scene: the sensor's shape once the tag and the uprighting have turned it.
    const bool sideways = (displayQuarterTurns(tag) + upright) % 2 == 0;
    const int sceneWidth = sideways ? sensor.width : sensor.height;
    const int sceneHeight = sideways ? sensor.height : sensor.width;
    // Read here rather than by name: libvips takes "[...]" in a file name for options.
    const auto bytes = fnd::readFile(still);
    if (!bytes) {
        fnd::log("the rig has no still " + still.string());
        return std::nullopt;
    }
    VipsBlob* blob = vips_blob_new(nullptr, bytes->data(), bytes->size());
    try {
        vips::VImage scene = vips::VImage::thumbnail_buffer(blob, sceneWidth,
                                                            vips::VImage::option()
                                                                ->set("height", sceneHeight)
                                                                ->set("crop", VIPS_INTERESTING_CENTRE)
                                                                ->set("size", VIPS_SIZE_BOTH));
        // Undo the uprighting, then the tag's own turn: the bitmap in the sensor frame.
        vips::VImage bitmap = scene.rot(clockwise(-(displayQuarterTurns(tag) + upright)));
        img::Image picture = toImage(bitmap, tag);
        vips_area_unref(VIPS_AREA(blob));
        return picture;
    } catch (const vips::VError& error) {
        std::string message = error.what();
        fnd::log("the rig cannot read its still " + still.string() + ": " + message.substr(0, message.find('\n')));
        vips_error_clear();
    }
    vips_area_unref(VIPS_AREA(blob));
    return std::nullopt;
}

}  // namespace av::rig
