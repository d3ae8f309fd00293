#include "treatments/TextureCache.h"

#include <cstdint>

#include "capture/ImageHelpers.h"
#include "platform/foundation/NumberText.h"
#include "platform/foundation/Paths.h"
#include "treatments/TextureStretch.h"

namespace treatments {

std::string TextureCache::keyOf(const std::filesystem::path& file, img::Size size) {
    // A newline never stands in a bundle path.
    return file.string() + "\n" + fnd::numberText(size.width) + "x" + fnd::numberText(size.height);
}

std::optional<img::Image> TextureCache::find(const std::string& key) {
    auto found = entries_.find(key);
    if (found == entries_.end()) return std::nullopt;
    order_.splice(order_.begin(), order_, found->second.position);
    return found->second.image;
}

void TextureCache::keep(const std::string& key, const img::Image& image) {
    const std::size_t size = image.bitmap()->rgba.size();
    if (size > capacity_) return;  // larger than the whole cache: used once, not kept
    evictBeyond(capacity_ - size);
    order_.push_front(key);
    entries_.emplace(key, Entry{image, size, order_.begin()});
    bytes_ += size;
}

std::optional<img::Image> TextureCache::image(const std::filesystem::path& file) {
    const std::string key = file.string();
    if (auto cached = find(key)) return cached;
    // Read here rather than by decodeFile, which logs a missing file itself.
    std::optional<std::string> bytes = fnd::readFile(file);
    if (!bytes) return std::nullopt;
    std::optional<img::Image> decoded =
        img::decode({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()});
    if (!decoded || !decoded->hasBitmap()) return std::nullopt;
    keep(key, *decoded);
    return decoded;
}

std::optional<img::Image> TextureCache::image(const std::filesystem::path& file, img::Size size) {
    const std::string key = keyOf(file, size);
    if (auto cached = find(key)) return cached;
    std::optional<img::Image> decoded = image(file);
    if (!decoded) return std::nullopt;
    const img::Image upright = decoded->upright();
    // Whole pixel sizes grow in bands on the workers; anything else is drawn.
    std::optional<img::Image> stretched;
    const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
    if (w == size.width && h == size.height) stretched = stretchedInBands(upright, w, h);
    if (!stretched) stretched = capture::resizedImage(upright, size.width, size.height);
    if (!stretched || !stretched->hasBitmap()) return std::nullopt;
    // A texture that already has the size is the decoded entry itself.
    if (stretched->bitmap() != decoded->bitmap()) keep(key, *stretched);
    return stretched;
}

void TextureCache::evictBeyond(std::size_t capacity) {
    while (bytes_ > capacity && !order_.empty()) {
        auto victim = entries_.find(order_.back());
        bytes_ -= victim->second.bytes;
        entries_.erase(victim);
        order_.pop_back();
    }
}

void TextureCache::clear() {
    entries_.clear();
    order_.clear();
    bytes_ = 0;
}

TextureCache& sharedTextureCache() {
    static TextureCache cache;
    return cache;
}

}  // namespace treatments
