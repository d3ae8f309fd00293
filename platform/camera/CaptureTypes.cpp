#include "platform/camera/CaptureTypes.h"

namespace av {

std::string_view rawName(DeviceType type) {
    switch (type) {
    case DeviceType::BuiltInUltraWideCamera: return "AVCaptureDeviceTypeBuiltInUltraWideCamera";
    case DeviceType::BuiltInWideAngleCamera: return "AVCaptureDeviceTypeBuiltInWideAngleCamera";
    case DeviceType::BuiltInTelephotoCamera: return "AVCaptureDeviceTypeBuiltInTelephotoCamera";
    case DeviceType::BuiltInDualCamera: return "AVCaptureDeviceTypeBuiltInDualCamera";
    case DeviceType::BuiltInTrueDepthCamera: return "AVCaptureDeviceTypeBuiltInTrueDepthCamera";
    }
    return "";
}

}  // namespace av
