#pragma once
// How a lens of the virtual rig sees its scene. The still picture is the
// scene as the lens sees it with the phone upright in portrait. A phone's
// sensor is landscape: its photos keep the bitmap in the sensor frame under a
// quarter-turned orientation, Right (EXIF 6) for the back lenses and Left
// (EXIF 8) for the front one. Both sensors are mounted with their top along
// the same edge of the phone, but the front one looks the other way, so its
// picture needs the opposite quarter turn; the photo itself is the true,
// unmirrored view (only the preview is mirrored, as a mirror is).
// Holding the phone otherwise turns the world in the lens's frame: the back
// lens of a phone turned a quarter counter-clockwise (landscape left) sees the
// world turned a quarter clockwise, and the front lens, facing the other way,
// sees it turned counter-clockwise. Turning the photo back by the device's
// orientation, as the capture pipeline does, gives the scene upright.

#include <filesystem>
#include <optional>

#include "platform/camera/CaptureTypes.h"
#include "platform/device/Device.h"
#include "platform/image/Image.h"

namespace av::rig {

// The orientation tag of the rig's photos and frames for a lens on `side`.
img::Orientation sensorOrientation(Position side);

// Clockwise quarter turns that bring a photo of `side`, as displayed under
// its tag, upright for a device held in `held` (0 to 3). Unknown, face up and
// face down count as portrait.
int uprightingQuarterTurns(Position side, dev::DeviceOrientation held);

// The sensor bitmap (sensor.width x sensor.height) of the scene in `still`
// for a device held in `held`, tagged with sensorOrientation(side). The lens
// sees a centred window of the still, filled to the shape it sees it in
// (portrait when held upright, landscape when held sideways).
std::optional<img::Image> renderSensorPicture(const std::filesystem::path& still, VideoDimensions sensor, Position side,
                                              dev::DeviceOrientation held);

}  // namespace av::rig
