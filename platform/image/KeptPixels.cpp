#include "platform/image/KeptPixels.h"

#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/image/SchedulingPolicy.h"

namespace img {

namespace {

bool isLarge(std::size_t bytes) { return bytes >= static_cast<std::size_t>(policy::kPixelsOfKeptBuffers) * 4; }

class KeptBuffers {
public:
    std::optional<std::vector<std::uint8_t>> take(std::size_t size) {
        std::vector<std::uint8_t> buffer;
        std::vector<std::vector<std::uint8_t>> unfit;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // A much larger buffer would hold memory the picture does not need.
            for (auto it = kept_.begin(); it != kept_.end(); ++it)
                if (it->size() >= size && it->size() - size <= it->size() / 4) {
                    buffer = std::move(*it);
                    kept_.erase(it);
                    break;
                }
            // A large picture that none fits means the chain has moved on to
            // another size: what is kept would only add to the peak.
            if (buffer.empty() && isLarge(size)) unfit.swap(kept_);
        }  // `unfit` goes when this returns, outside the lock
        if (buffer.empty()) return std::nullopt;
        buffer.resize(size);  // shrinking writes nothing
        return buffer;
    }

    void keep(std::vector<std::uint8_t>&& buffer) {
        if (!isLarge(buffer.size())) return;
        std::vector<std::uint8_t> dropped;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The newest is the likeliest to fit the next picture of the chain.
            if (static_cast<int>(kept_.size()) >= policy::kKeptPixelBuffers) {
                dropped = std::move(kept_.front());
                kept_.erase(kept_.begin());
            }
            kept_.push_back(std::move(buffer));
        }
    }  // `dropped` is freed here, outside the lock

private:
    std::mutex mutex_;
    std::vector<std::vector<std::uint8_t>> kept_;
};

KeptBuffers& keptBuffers() {
    static KeptBuffers* buffers = new KeptBuffers;  // bitmaps may be let go of at exit
    return *buffers;
}

}  // namespace

std::vector<std::uint8_t> pixelsToOverwrite(std::size_t size) {
    if (auto kept = keptBuffers().take(size)) return std::move(*kept);
    return std::vector<std::uint8_t>(size);
}

Image imageKeepingPixels(int width, int height, std::vector<std::uint8_t> rgba, double scale) {
    Image checked = Image::fromRGBA(width, height, std::move(rgba), scale);
    if (!checked.hasBitmap()) return checked;
    const double checkedScale = checked.scale();
    // fromRGBA made the bitmap alone: its pixels move into one that keeps them.
    std::vector<std::uint8_t> pixels = Image::takePixels(std::move(checked));
    std::shared_ptr<const Bitmap> bitmap(new Bitmap{width, height, std::move(pixels)}, [](const Bitmap* b) {
        keptBuffers().keep(std::move(const_cast<Bitmap*>(b)->rgba));
        delete b;
    });
    return Image(std::move(bitmap), checkedScale);
}

}  // namespace img
