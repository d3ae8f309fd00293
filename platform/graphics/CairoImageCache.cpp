#include "platform/graphics/CairoImageCache.h"

#include <algorithm>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

namespace cg {
namespace {

// Whether halving goes on: a surface under two pixels a side is as far as it goes.
bool halvable(cairo_surface_t* surface) {
    return cairo_image_surface_get_width(surface) >= 2 && cairo_image_surface_get_height(surface) >= 2;
}

// Half the size in each direction, each pixel the mean of four (premultiplied).
Surface halve(cairo_surface_t* source) {
    const int w = cairo_image_surface_get_width(source), h = cairo_image_surface_get_height(source);
    const int hw = std::max(1, w / 2), hh = std::max(1, h / 2);
    Surface half(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, hw, hh));
    if (cairo_surface_status(half.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    cairo_surface_flush(source);
    const unsigned char* src = cairo_image_surface_get_data(source);
    const int srcStride = cairo_image_surface_get_stride(source);
    unsigned char* dst = cairo_image_surface_get_data(half.get());
    const int dstStride = cairo_image_surface_get_stride(half.get());
    for (int y = 0; y < hh; ++y) {
        const auto* r0 =
            reinterpret_cast<const std::uint32_t*>(src + std::ptrdiff_t(std::min(2 * y, h - 1)) * srcStride);
        const auto* r1 =
            reinterpret_cast<const std::uint32_t*>(src + std::ptrdiff_t(std::min(2 * y + 1, h - 1)) * srcStride);
        auto* out = reinterpret_cast<std::uint32_t*>(dst + std::ptrdiff_t(y) * dstStride);
        for (int x = 0; x < hw; ++x) {
            const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
            const std::uint32_t p[4] = {r0[x0], r0[x1], r1[x0], r1[x1]};
            std::uint32_t v = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                std::uint32_t sum = 0;
                for (std::uint32_t q : p) sum += (q >> shift) & 0xff;
                v |= ((sum + 2) / 4) << shift;
            }
            out[x] = v;
        }
    }
    cairo_surface_mark_dirty(half.get());
    return half;
}

// Newest first. An entry is the bitmap's surface with its orientation applied
// (Up for the stored pixels) and the halved copies made so far.
class SurfaceCache {
public:
    // Surfaces are made outside the lock: cells drawing pictures of their own
    // at once each made theirs in turn under it.
    Surface surfaceFor(const img::Image& image, bool applyOrientation, int halvings) {
        const img::Orientation applied = applyOrientation ? image.orientation() : img::Orientation::Up;
        const img::Bitmap* key = image.bitmap().get();
        std::unique_lock lock(mutex_);
        ++lookups_;
        // Large pictures not drawn in the last few draws go: a canvas that drew
        // a whole photograph once and then many cells over it does not keep it.
        std::erase_if(entries_, [&](const Entry& e) {
            return e.bitmap.expired() || (e.bytes > kLargeBytes && lookups_ - e.lastUse > kLargeKeptFor);
        });
        Entry* entry = find(key, applied);
        if (!entry) {
            lock.unlock();
            Surface surface = applied == img::Orientation::Up ? surfaceFromBitmap(*image.bitmap())
                                                              : surfaceFromImage(image, true);
            if (!surface) return nullptr;
            const std::size_t bytes = std::size_t(cairo_image_surface_get_stride(surface.get())) *
                                      cairo_image_surface_get_height(surface.get());
            lock.lock();
            // One made meanwhile by another thread is as good: it stays.
            entry = find(key, applied);
            if (!entry) {
                entries_.push_front(Entry{image.bitmap(), applied, {}, bytes, 0});
                entries_.front().levels.push_back(std::move(surface));
                prune();
                entry = &entries_.front();
            }
        }
        entry->lastUse = lookups_;
        while (int(entry->levels.size()) <= halvings) {
            const std::size_t made = entry->levels.size();
            Surface last(cairo_surface_reference(entry->levels.back().get()));
            if (!halvable(last.get())) break;
            lock.unlock();
            Surface half = halve(last.get());
            lock.lock();
            entry = find(key, applied);
            if (!entry) {
                // Let go of meanwhile: the rest of the halvings are made for this draw alone.
                lock.unlock();
                if (!half) return last;
                for (int level = int(made); level < halvings && halvable(half.get()); ++level) {
                    Surface next = halve(half.get());
                    if (!next) break;
                    half = std::move(next);
                }
                return half;
            }
            if (!half) break;
            if (entry->levels.size() == made) entry->levels.push_back(std::move(half));
        }
        cairo_surface_t* chosen =
            entry->levels[std::min<std::size_t>(std::max(0, halvings), entry->levels.size() - 1)].get();
        return Surface(cairo_surface_reference(chosen));
    }
    void clear() {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }
    void release(const std::vector<const img::Bitmap*>& bitmaps) {
        std::lock_guard lock(mutex_);
        std::erase_if(entries_, [&](const Entry& e) {
            const img::Bitmap* key = e.bitmap.lock().get();
            return !key || (e.orientation == img::Orientation::Up &&
                            std::find(bitmaps.begin(), bitmaps.end(), key) != bitmaps.end());
        });
    }

private:
    static constexpr std::size_t kKeep = 24;
    static constexpr std::size_t kKeepBytes = 200u << 20;
    static constexpr std::size_t kLargeBytes = 16u << 20;
    static constexpr std::uint64_t kLargeKeptFor = 4;
    struct Entry {
        std::weak_ptr<const img::Bitmap> bitmap;
        img::Orientation orientation;
        std::vector<Surface> levels;
        std::size_t bytes = 0;  // of the full-size surface
        std::uint64_t lastUse = 0;
    };
    Entry* find(const img::Bitmap* key, img::Orientation orientation) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->bitmap.lock().get() == key && it->orientation == orientation) {
                entries_.splice(entries_.begin(), entries_, it);
                return &entries_.front();
            }
        }
        return nullptr;
    }
    // The newest always stays, however large.
    void prune() {
        std::size_t bytes = 0, count = 0;
        for (auto it = entries_.begin(); it != entries_.end();) {
            bytes += it->bytes;
            if (++count > kKeep || (count > 1 && bytes > kKeepBytes)) it = entries_.erase(it);
            else ++it;
        }
    }
    std::mutex mutex_;
    std::list<Entry> entries_;
    std::uint64_t lookups_ = 0;
};

SurfaceCache& cache() {
    static SurfaceCache c;
    return c;
}

}  // namespace

Surface cachedSurface(const img::Image& image, bool applyOrientation, int halvings) {
    if (!image.hasBitmap()) return nullptr;
    return cache().surfaceFor(image, applyOrientation, halvings);
}

void releaseCachedSurfaces(const std::vector<const img::Bitmap*>& bitmaps) {
    if (!bitmaps.empty()) cache().release(bitmaps);
}

void clearCachedSurfaces() { cache().clear(); }

}  // namespace cg
