#pragma once
// The name of an editor render in the image cache: a text naming every
// setting that went into the picture, and the MD5 digest of that text.

#include <string>
#include <string_view>

namespace editor {

struct RenderSettings {
    std::string rawFolder;  // as stored in the settings
    std::string insaturator;
    bool insaturatorOn = false;
    std::string filmulator;
    bool filmulatorOn = false;
    std::string frameskin;
    bool frameskinOn = false;
    float variator = 1.0f;
    double preLuminosity = 0.0;
    double preContrast = 0.0;
};

// The selected name, or the engine's latest random pick when "shuffle" is selected.
std::string keyedTreatmentName(const std::string& selected, const std::string& lastShuffle);

// folder_insaturator-on_filmulator-on_frameskin-on_variator_luminosity_contrast,
// every number in its shortest round-trip text.
std::string cacheKeyText(const RenderSettings& settings);

// 32 lowercase hexadecimal characters of the MD5 digest of the text's bytes.
std::string md5HexString(std::string_view text);

// The cache file of a render: the digest name followed by ".image".
inline std::string cacheFileName(const std::string& digestName) { return digestName + ".image"; }

}  // namespace editor
