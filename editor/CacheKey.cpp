/*
 * Builds a text from the settings of a render and digests text to hexadecimal, so equal settings
 * lead to the same name.
 */
#include "editor/CacheKey.h"

#include <span>

#include "platform/foundation/Md5.h"
#include "platform/foundation/NumberText.h"

namespace editor {

// "shuffle" alone would name different random picks alike, so the pick itself takes its place.
std::string keyedTreatmentName(const std::string& selected, const std::string& lastShuffle) {
    return selected == "shuffle" ? lastShuffle : selected;
}

static const char* onOff(bool on) { return on ? "true" : "false"; }

// A treatment that is off still adds its name, so changing that name changes the key.
std::string cacheKeyText(const RenderSettings& s) {
    std::string key = s.rawFolder;
    key += "_" + s.insaturator + "-" + onOff(s.insaturatorOn);
    key += "_" + s.filmulator + "-" + onOff(s.filmulatorOn);
    key += "_" + s.frameskin + "-" + onOff(s.frameskinOn);
    key += "_" + fnd::numberText(s.variator);
    key += "_" + fnd::numberText(s.preLuminosity);
    key += "_" + fnd::numberText(s.preContrast);
    return key;
}

std::string md5HexString(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    return fnd::hexStringOfDigest(fnd::md5OfBytes(std::span<const std::uint8_t>(bytes, text.size())));
}

}  // namespace editor
