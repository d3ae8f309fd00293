// JPEG and PNG coding through libvips (the JPEG copy through libjpeg itself,
// as libvips sets it up). Only these two formats are accepted, told apart by
// their first bytes; everything else is no image.

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>

#include <jpeglib.h>
#include <malloc.h>
#include <vips/vips.h>

#include "platform/foundation/Log.h"
#include "platform/image/Image.h"
#include "platform/image/JpegBands.h"
#include "platform/image/PixelBuffers.h"
#include "platform/image/SchedulingPolicy.h"
#include "platform/image/Workers.h"

namespace img {
namespace {

constexpr double kMaxDecodedPixels = 100e6;

// Owns one reference to a VipsImage.
class VipsRef {
public:
    VipsRef() = default;
    explicit VipsRef(VipsImage* image) : image_(image) {}
    VipsRef(VipsRef&& o) noexcept : image_(o.image_) { o.image_ = nullptr; }
    VipsRef& operator=(VipsRef&& o) noexcept {
        std::swap(image_, o.image_);
        return *this;
    }
    ~VipsRef() {
        if (image_) g_object_unref(image_);
    }
    VipsImage* get() const { return image_; }
    VipsImage** out() {
        reset();
        return &image_;
    }
    explicit operator bool() const { return image_ != nullptr; }
private:
    void reset() {
        if (image_) g_object_unref(image_);
        image_ = nullptr;
    }
    VipsImage* image_ = nullptr;
};

// Logs the first line of libvips' error buffer after `what` and clears it.
void logVipsError(const std::string& what) {
    std::string message = vips_error_buffer();
    vips_error_clear();
    message = message.substr(0, message.find('\n'));
    fnd::log(message.empty() ? what : what + ": " + message);
}

enum class Format { None, Jpeg, Png };

Format sniff(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), png, 8) == 0) return Format::Png;
    if (bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff) return Format::Jpeg;
    return Format::None;
}

// Whether the JPEG's frame is arithmetic-coded. Its decoder fills missing
// data with zeros and says nothing, so a cut picture of that coding cannot be
// told from a whole one. The markers are walked as the decoder finds them.
bool isArithmeticCodedJpeg(std::span<const std::uint8_t> bytes) {
    std::size_t at = 2;  // after the start-of-image marker
    while (at + 1 < bytes.size()) {
        if (bytes[at] != 0xff) {
            ++at;  // stray bytes the decoder skips (and warns of)
            continue;
        }
        const std::uint8_t marker = bytes[at + 1];
        if (marker == 0xff || marker == 0x00) {
            ++at;
            continue;
        }
        const bool standalone = marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8);
        if (standalone) {
            at += 2;
            continue;
        }
        if (marker == 0xc9 || marker == 0xca || marker == 0xcb || marker == 0xcd || marker == 0xce || marker == 0xcf)
            return true;
        const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame || marker == 0xda || marker == 0xd9) return false;
        if (at + 3 >= bytes.size()) return false;
        at += 2 + (std::size_t(bytes[at + 2]) << 8 | bytes[at + 3]);
    }
    return false;
}

std::uint64_t load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

std::uint32_t load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// `count` pixels of three bytes at `from` as RGBA at `to`, opaque. Four
// pixels at a time in two words where the bytes lie in memory as in a word.
void opaqueRGBA(const std::uint8_t* from, std::uint8_t* to, std::size_t count) {
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kAlphas = 0xff000000ff000000ull, kColour = 0xffffffull;
        for (; i + 4 <= count; i += 4, from += 12, to += 16) {
            const std::uint64_t v = load64(from), w = load32(from + 8);
            const std::uint64_t first = (v & kColour) | ((v << 8) & (kColour << 32)) | kAlphas;
            const std::uint64_t second = (v >> 48) | ((w & 0xff) << 16) | ((w >> 8) << 32) | kAlphas;
            std::memcpy(to, &first, 8);
            std::memcpy(to + 8, &second, 8);
        }
    }
    for (; i < count; ++i, from += 3, to += 4) to[0] = from[0], to[1] = from[1], to[2] = from[2], to[3] = 255;
}

// Opens the data lazily: only the header is read until pixels are asked for.
// Any warning of missing or corrupt data fails the load.
VipsRef openLazily(std::span<const std::uint8_t> bytes) {
    ensureVips();
    VipsRef image;
    void* data = const_cast<std::uint8_t*>(bytes.data());  // libvips reads, never writes
    int failed = -1;
    switch (sniff(bytes)) {
    case Format::Jpeg:
        if (isArithmeticCodedJpeg(bytes)) {
            fnd::log("image data is an arithmetic-coded JPEG, whose missing data cannot be noticed");
            return {};
        }
        failed = vips_jpegload_buffer(data, bytes.size(), image.out(), "access", VIPS_ACCESS_SEQUENTIAL, "fail_on",
                                      VIPS_FAIL_ON_WARNING, nullptr);
        break;
    case Format::Png:
        failed = vips_pngload_buffer(data, bytes.size(), image.out(), "access", VIPS_ACCESS_SEQUENTIAL, "fail_on",
                                     VIPS_FAIL_ON_WARNING, nullptr);
        break;
    case Format::None: fnd::log("image data is neither JPEG nor PNG"); return {};
    }
    if (failed != 0) {
        logVipsError("image data could not be read");
        return {};
    }
    return image;
}

// Reads every pixel of a freshly opened image once, top to bottom, on the
// calling thread, handing each band of rows to `take`. The loaders report
// damage only to the thread that runs them, so a failure here is this
// picture's own (one line), never a half-filled picture.
bool readInOrder(VipsImage* in, const std::function<void(VipsRegion*, const VipsRect&)>& take) {
    VipsRegion* region = vips_region_new(in);
    bool ok = region != nullptr;
    constexpr int kRowsAtOnce = 64;
    const int width = vips_image_get_width(in), height = vips_image_get_height(in);
    for (int y = 0; ok && y < height; y += kRowsAtOnce) {
        VipsRect rows{0, y, width, std::min(kRowsAtOnce, height - y)};
        ok = vips_region_prepare(region, &rows) == 0;
        if (ok) take(region, rows);
    }
    if (region) g_object_unref(region);
    if (!ok) logVipsError("image pixels could not be decoded");
    return ok;
}

// Room for the decoded bytes, reserved at once only as far as the data can
// plausibly fill it: a header promising far more than the data holds fails
// on its first rows before its size is ever allocated.
template <class Bytes>
void reserveFor(Bytes& buffer, std::size_t total, std::size_t dataBytes) {
    constexpr std::size_t kPlausibleBytesPerDataByte = 256;
    buffer.reserve(std::min(total, dataBytes * kPlausibleBytesPerDataByte + (1u << 20)));
}

// 8-bit sRGB with three or four bands and no profile: the loader's rows are
// the picture's pixels as they stand.
bool isPlainSRGB(VipsImage* in) {
    const int bands = vips_image_get_bands(in);
    const VipsInterpretation type = vips_image_get_interpretation(in);
    return vips_image_get_format(in) == VIPS_FORMAT_UCHAR && (bands == 3 || bands == 4) &&
           (type == VIPS_INTERPRETATION_sRGB || type == VIPS_INTERPRETATION_RGB) &&
           !vips_image_get_typeof(in, VIPS_META_ICC_NAME);
}

// The loader's rows straight into an RGBA bitmap.
std::optional<Bitmap> decodePlain(VipsImage* in, std::size_t dataBytes) {
    Bitmap bitmap{vips_image_get_width(in), vips_image_get_height(in), {}};
    const int bands = vips_image_get_bands(in);
    reserveFor(bitmap.rgba, static_cast<std::size_t>(bitmap.width) * bitmap.height * 4, dataBytes);
    const bool ok = readInOrder(in, [&](VipsRegion* region, const VipsRect& rows) {
        for (int y = rows.top; y < rows.top + rows.height; ++y) {
            const VipsPel* from = VIPS_REGION_ADDR(region, 0, y);
            const std::size_t at = bitmap.rgba.size();
            bitmap.rgba.resize(at + static_cast<std::size_t>(bitmap.width) * 4);
            std::uint8_t* to = &bitmap.rgba[at];
            if (bands == 4) {
                std::memcpy(to, from, static_cast<std::size_t>(bitmap.width) * 4);
            } else {
                opaqueRGBA(from, to, static_cast<std::size_t>(bitmap.width));
            }
        }
    });
    if (!ok) return std::nullopt;
    return bitmap;
}

// Any other layout: the loader's rows into memory as they are, for the
// conversion (on the workers) to read.
VipsRef loadIntoMemory(VipsImage* in, std::size_t dataBytes) {
    const int width = vips_image_get_width(in), height = vips_image_get_height(in);
    const std::size_t rowBytes = VIPS_IMAGE_SIZEOF_LINE(in);
    auto pixels = std::make_unique<std::vector<std::uint8_t>>();
    reserveFor(*pixels, rowBytes * height, dataBytes);
    const bool ok = readInOrder(in, [&](VipsRegion* region, const VipsRect& rows) {
        for (int y = rows.top; y < rows.top + rows.height; ++y) {
            const auto* from = reinterpret_cast<const std::uint8_t*>(VIPS_REGION_ADDR(region, 0, y));
            pixels->insert(pixels->end(), from, from + rowBytes);
        }
    });
    if (!ok) return {};
    VipsRef memory(vips_image_new_from_memory(pixels->data(), pixels->size(), width, height, vips_image_get_bands(in),
                                              vips_image_get_format(in)));
    if (!memory) {
        logVipsError("image pixels could not be kept");
        return {};
    }
    g_signal_connect(memory.get(), "postclose",
                     G_CALLBACK(+[](VipsImage*, gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }),
                     pixels.release());
    memory.get()->Type = vips_image_get_interpretation(in);
    const void* icc = nullptr;
    std::size_t iccLength = 0;
    if (vips_image_get_typeof(in, VIPS_META_ICC_NAME) &&
        vips_image_get_blob(in, VIPS_META_ICC_NAME, &icc, &iccLength) == 0)
        vips_image_set_blob_copy(memory.get(), VIPS_META_ICC_NAME, icc, iccLength);
    return memory;
}

// Any band layout, depth or colour space to 8-bit sRGB, three or four bands.
VipsRef toSRGBA(VipsRef in) {
    VipsRef rgb;
    bool converted = false;
    if (vips_image_get_typeof(in.get(), VIPS_META_ICC_NAME)) {
        converted = vips_icc_transform(in.get(), rgb.out(), "srgb", "embedded", TRUE, "depth", 8, nullptr) == 0;
        if (!converted) vips_error_clear();  // an unusable profile: fall back to the tagged colour space
    }
    if (!converted && vips_colourspace(in.get(), rgb.out(), VIPS_INTERPRETATION_sRGB, nullptr) != 0) {
        logVipsError("image colours could not be converted");
        return {};
    }
    VipsRef bytes;
    if (vips_image_get_format(rgb.get()) == VIPS_FORMAT_UCHAR) {
        bytes = std::move(rgb);
    } else if (vips_cast_uchar(rgb.get(), bytes.out(), nullptr) != 0) {
        logVipsError("image depth could not be converted");
        return {};
    }
    // Alpha-less pictures get their alpha while being copied out.
    const int bands = vips_image_get_bands(bytes.get());
    if (bands == 3 || bands == 4) return bytes;
    VipsRef rgba;
    if (bands < 3 || vips_extract_band(bytes.get(), rgba.out(), 0, "n", 4, nullptr) != 0) {
        logVipsError("image bands could not be converted");
        return {};
    }
    return rgba;
}

// Computes the image (8-bit RGB or RGBA) into one tightly packed RGBA
// buffer, strip by strip.
std::optional<Bitmap> readPixels(VipsImage* image) {
    struct Target {
        Bitmap bitmap;
        int bands;
    } target{{image->Xsize, image->Ysize, {}}, vips_image_get_bands(image)};
    target.bitmap.rgba.resize(static_cast<std::size_t>(target.bitmap.width) * target.bitmap.height * 4);
    auto write = [](VipsRegion* region, VipsRect* area, void* a) -> int {
        auto* t = static_cast<Target*>(a);
        for (int y = area->top; y < area->top + area->height; ++y) {
            const VipsPel* from = VIPS_REGION_ADDR(region, area->left, y);
            std::uint8_t* to = &t->bitmap.rgba[(static_cast<std::size_t>(y) * t->bitmap.width + area->left) * 4];
            if (t->bands == 4) {
                std::memcpy(to, from, static_cast<std::size_t>(area->width) * 4);
            } else {
                for (int x = 0; x < area->width; ++x, from += 3, to += 4)
                    to[0] = from[0], to[1] = from[1], to[2] = from[2], to[3] = 255;
            }
        }
        return 0;
    };
    if (vips_sink_disc(image, write, &target) != 0) {
        logVipsError("image pixels could not be decoded");
        return std::nullopt;
    }
    return std::move(target.bitmap);
}

// A VipsImage over rows [first, end) of the bitmap's pixels (no copy); the
// bitmap must outlive it.
VipsRef wrapRows(const Bitmap& bitmap, int first, int end) {
    ensureVips();
    const std::size_t row = static_cast<std::size_t>(bitmap.width) * 4;
    VipsRef image(vips_image_new_from_memory(bitmap.rgba.data() + row * first, row * (end - first), bitmap.width,
                                             end - first, 4, VIPS_FORMAT_UCHAR));
    if (!image) logVipsError("image could not be handed to the encoder");
    else image.get()->Type = VIPS_INTERPRETATION_sRGB;
    return image;
}

VipsRef wrap(const Bitmap& bitmap) { return wrapRows(bitmap, 0, bitmap.height); }

bool encodable(const Image& image, const char* format) {
    if (image.hasBitmap() &&
        image.bitmap()->rgba.size() == static_cast<std::size_t>(image.pixelWidth()) * image.pixelHeight() * 4)
        return true;
    fnd::log(std::string("no bitmap to encode as ") + format);
    return false;
}

// An EXIF block holding only the orientation tag, for PNG's eXIf chunk (the
// PNG writer, unlike the JPEG one, does not make one from the orientation).
void attachExifOrientation(VipsImage* image, Orientation o) {
    static constexpr std::uint8_t prefix[] = {'E',  'x',  'i', 'f', 0, 0,         // APP1 identifier, as libvips expects
                                              'I',  'I',  42,  0,   8, 0, 0, 0,   // little-endian TIFF, IFD0 at 8
                                              1,    0,                            // one entry
                                              0x12, 0x01, 3,   0,   1, 0, 0, 0};  // Orientation, SHORT, count 1
    std::vector<std::uint8_t> exif(std::begin(prefix), std::end(prefix));
    exif.insert(exif.end(), {std::uint8_t(exifOrientation(o)), 0, 0, 0, 0, 0, 0, 0});  // value; no next IFD
    vips_image_set_blob_copy(image, VIPS_META_EXIF_NAME, exif.data(), exif.size());
    vips_image_set_int(image, VIPS_META_ORIENTATION, exifOrientation(o));
}

std::vector<std::uint8_t> takeBuffer(void* buffer, std::size_t length) {
    const auto* p = static_cast<const std::uint8_t*>(buffer);
    std::vector<std::uint8_t> data(p, p + length);
    g_free(buffer);
    return data;
}

}  // namespace

std::optional<std::array<int, 2>> probeSize(std::span<const std::uint8_t> bytes) {
    VipsRef image = openLazily(bytes);
    if (!image) return std::nullopt;
    return std::array<int, 2>{vips_image_get_width(image.get()), vips_image_get_height(image.get())};
}

std::optional<Image> decode(std::span<const std::uint8_t> bytes) {
    VipsRef image = openLazily(bytes);
    if (!image) return std::nullopt;
    const int width = vips_image_get_width(image.get()), height = vips_image_get_height(image.get());
    if (static_cast<double>(width) * height > kMaxDecodedPixels) {
        fnd::log("image of " + std::to_string(width) + " x " + std::to_string(height) +
                 " pixels is larger than 100 megapixels");
        return std::nullopt;
    }
    int exif = 1;
    if (vips_image_get_typeof(image.get(), VIPS_META_ORIENTATION) &&
        vips_image_get_int(image.get(), VIPS_META_ORIENTATION, &exif) != 0) {
        vips_error_clear();
        exif = 1;
    }
    std::optional<Bitmap> bitmap;
    if (isPlainSRGB(image.get())) {
        bitmap = decodePlain(image.get(), bytes.size());
    } else {
        VipsRef loaded = loadIntoMemory(image.get(), bytes.size());
        if (!loaded) return std::nullopt;
        VipsRef rgba = toSRGBA(std::move(loaded));
        if (!rgba) return std::nullopt;
        bitmap = readPixels(rgba.get());
    }
    if (!bitmap) return std::nullopt;
    return Image(std::make_shared<Bitmap>(std::move(*bitmap)), 1.0, orientationFromExif(exif));
}

std::optional<Image> decodeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        fnd::log("image file " + path + " could not be opened");
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return decode(bytes);
}

// q 1.0 is the encoder's best (quality 100, full chroma); anything below maps
// linearly onto 10...100 so that even 0.0 stays a recognisable picture.
int libjpegQuality(double quality) {
    if (std::isnan(quality)) quality = 0.0;
    quality = std::clamp(quality, 0.0, 1.0);
    return quality >= 1.0 ? 100 : static_cast<int>(std::lround(10.0 + 90.0 * quality));
}

namespace {

// JPEG has no alpha: rows [first, end) of the bitmap flattened over black,
// which premultiplying does, into RGB at `to`.
void flattenRowsTo(const Bitmap& bitmap, int first, int end, std::uint8_t* to) {
    const std::uint8_t* from = bitmap.rgba.data() + static_cast<std::size_t>(first) * bitmap.width * 4;
    std::uint8_t* const stop = to + static_cast<std::size_t>(end - first) * bitmap.width * 3;
    auto pixel = [](const std::uint8_t* from, std::uint8_t* to) {
        const unsigned a = from[3];
        if (a == 255) {
            to[0] = from[0], to[1] = from[1], to[2] = from[2];
        } else {
            for (int c = 0; c < 3; ++c) {
                const unsigned t = from[c] * a + 128;
                to[c] = std::uint8_t((t + (t >> 8)) >> 8);
            }
        }
    };
    if constexpr (std::endian::native == std::endian::little) {
        // Four opaque pixels at a time: their colours packed from two words into twelve bytes.
        constexpr std::uint64_t kAlphas = 0xff000000ff000000ull, kColour = 0xffffffull;
        for (; stop - to >= 12; to += 12, from += 16) {
            const std::uint64_t v = load64(from), w = load64(from + 8);
            if ((v & w & kAlphas) != kAlphas) {
                for (int i = 0; i < 4; ++i) pixel(from + 4 * i, to + 3 * i);
                continue;
            }
            const std::uint64_t low = (v & kColour) | ((v >> 8) & (kColour << 24)) | (w << 48);
            const std::uint32_t high = static_cast<std::uint32_t>(((w >> 16) & 0xff) | ((w >> 24) & (kColour << 8)));
            std::memcpy(to, &low, 8);
            std::memcpy(to + 8, &high, 4);
        }
    }
    for (; to != stop; to += 3, from += 4) pixel(from, to);
}

// Whether every pixel is opaque: flattening over black then only drops the alpha.
bool isOpaque(const Bitmap& bitmap) {
    const std::uint8_t* p = bitmap.rgba.data();
    const std::uint8_t* end = p + bitmap.rgba.size();
    unsigned all = 255;
    for (p += 3; p < end; p += 4) all &= *p;
    return all == 255;
}

// An 8-bit sRGB image of three bands as JPEG. The bytes are collected as the
// encoder writes them, in room reserved for the largest plausible picture
// (pages never written are never touched), rather than grown and then copied.
template <class Bytes = std::vector<std::uint8_t>>
std::optional<Bytes> encodeRGBAsJPEG(VipsImage* rgb, Orientation orientation, double quality) {
    rgb->Type = VIPS_INTERPRETATION_sRGB;
    // The orientation travels as the EXIF tag, so the stored bitmap is kept as is.
    vips_image_set_int(rgb, VIPS_META_ORIENTATION, exifOrientation(orientation));
    const bool best = quality >= 1.0;
    Bytes bytes;
    bytes.reserve(static_cast<std::size_t>(vips_image_get_width(rgb)) * vips_image_get_height(rgb) * 4 + (1u << 16));
    VipsTargetCustom* target = vips_target_custom_new();
    g_signal_connect(target, "write",
                     G_CALLBACK(+[](VipsTargetCustom*, const void* data, gint64 length, gpointer into) -> gint64 {
                         const auto* p = static_cast<const std::uint8_t*>(data);
                         static_cast<Bytes*>(into)->insert(static_cast<Bytes*>(into)->end(), p, p + length);
                         return length;
                     }),
                     &bytes);
    const int failed = vips_jpegsave_target(rgb, VIPS_TARGET(target), "Q", libjpegQuality(quality), "subsample_mode",
                                            best ? VIPS_FOREIGN_SUBSAMPLE_OFF : VIPS_FOREIGN_SUBSAMPLE_ON, nullptr);
    g_object_unref(target);
    if (failed != 0) {
        logVipsError("image could not be encoded as JPEG");
        return std::nullopt;
    }
    return bytes;
}

// `rows` rows of flattened RGB pixels `width` wide as JPEG.
template <class Bytes = std::vector<std::uint8_t>>
std::optional<Bytes> encodeFlatAsJPEG(std::uint8_t* flat, int width, int rows, Orientation orientation,
                                      double quality) {
    ensureVips();
    VipsRef rgb(vips_image_new_from_memory(flat, static_cast<std::size_t>(width) * rows * 3, width, rows, 3,
                                           VIPS_FORMAT_UCHAR));
    if (!rgb) {
        logVipsError("image could not be handed to the JPEG encoder");
        return std::nullopt;
    }
    return encodeRGBAsJPEG<Bytes>(rgb.get(), orientation, quality);
}

}  // namespace

namespace {

// Rows [first, end) of the picture as JPEG, coded on their own.
template <class Bytes>
std::optional<Bytes> encodeRowsAsJPEG(const Image& image, bool opaque, int first, int end, double quality) {
    const Bitmap& bitmap = *image.bitmap();
    if (opaque) {
        // The encoder reads the colour bands of the bitmap itself, a strip at a time.
        VipsRef rgba = wrapRows(bitmap, first, end);
        if (!rgba) return std::nullopt;
        VipsRef rgb;
        if (vips_extract_band(rgba.get(), rgb.out(), 0, "n", 3, nullptr) != 0) {
            logVipsError("image could not be handed to the JPEG encoder");
            return std::nullopt;
        }
        return encodeRGBAsJPEG<Bytes>(rgb.get(), image.orientation(), quality);
    }
    // Of the same kind of memory as the bytes (a band's is handed straight back).
    std::vector<std::uint8_t, typename Bytes::allocator_type> flat(static_cast<std::size_t>(bitmap.width) *
                                                                   (end - first) * 3);
    flattenRowsTo(bitmap, first, end, flat.data());
    return encodeFlatAsJPEG<Bytes>(flat.data(), bitmap.width, end - first, image.orientation(), quality);
}

void onWorkers(int count, const std::function<void(int)>& task) {
    inParallel(count, [&](int i, int) { task(i); });
}

}  // namespace

std::optional<std::vector<std::uint8_t>> encodeJPEG(const Image& image, double quality) {
    if (!encodable(image, "JPEG")) return std::nullopt;
    const long pixels = static_cast<long>(image.pixelWidth()) * image.pixelHeight();
    const int bands = static_cast<int>(std::clamp<long>(pixels / policy::kPixelsPerCodingBand, 1, workerCount()));
    return detail::encodeJPEGInBands(image, quality, bands);
}

namespace detail {

std::optional<std::vector<std::uint8_t>> encodeJPEGInBands(const Image& image, double quality, int bands) {
    if (!encodable(image, "JPEG")) return std::nullopt;
    const Bitmap& bitmap = *image.bitmap();
    const bool opaque = isOpaque(bitmap);
    if (bands > 1) {
        // The encoder's MCU rows: 8 rows with full chroma (the best quality), 16 with halved chroma.
        const int mcuHeight = quality >= 1.0 ? 8 : 16;
        std::optional<std::vector<std::uint8_t>> joined = encodeJpegInBands(
            bitmap.height, mcuHeight, bands,
            [&](int first, int end) { return encodeRowsAsJPEG<BandBytes>(image, opaque, first, end, quality); },
            onWorkers);
        // The bands' encoders grew their buffers in the workers' heaps; what
        // they freed there goes back to the kernel, not kept apart from the
        // calling thread's heap.
        malloc_trim(0);
        if (joined) return joined;
    }
    return encodeRowsAsJPEG<std::vector<std::uint8_t>>(image, opaque, 0, bitmap.height, quality);
}

}  // namespace detail

namespace {

// The JPEG copy codes its bands with libjpeg itself, on the worker that
// takes the band: the settings the encoder above gives libjpeg (its
// defaults, the quality, halved chroma below the best quality) and the
// decoder's (libjpeg's defaults), so the same coefficients and the same
// pixels, without the encoder's and decoder's own threads and buffers.
// An error jumps back to the caller's setjmp on `jump`; a warning is noted.
struct JpegErrors {
    jpeg_error_mgr manager;  // first: libjpeg hands this back
    std::jmp_buf jump;
    bool warned = false;

    // The manager for a codec's `err`.
    jpeg_error_mgr* forCodec() {
        jpeg_std_error(&manager);
        manager.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegErrors*>(c->err)->jump, 1); };
        // Damaged data is a failure, as the decoder is told to treat it.
        manager.emit_message = [](j_common_ptr c, int level) {
            if (level < 0) reinterpret_cast<JpegErrors*>(c->err)->warned = true;
        };
        return &manager;
    }
};

constexpr int kRowsPerCall = 16;

// Rows [first, end) of the bitmap flattened, a few at a time into `rows`
// (kRowsPerCall of them), coded as JPEG into *data (the library's malloc;
// freed by the caller, also on failure).
bool codeRows(const Bitmap& bitmap, int first, int end, double quality, std::uint8_t* rows, unsigned char** data,
              unsigned long* size) {
    jpeg_compress_struct cinfo;
    JpegErrors errors;
    cinfo.err = errors.forCodec();
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, data, size);
    cinfo.image_width = static_cast<JDIMENSION>(bitmap.width);
    cinfo.image_height = static_cast<JDIMENSION>(end - first);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, libjpegQuality(quality), TRUE);
    if (quality >= 1.0)
        for (int i = 0; i < cinfo.num_components; ++i)
            cinfo.comp_info[i].h_samp_factor = cinfo.comp_info[i].v_samp_factor = 1;
    jpeg_start_compress(&cinfo, TRUE);
    const std::size_t row = static_cast<std::size_t>(bitmap.width) * 3;
    JSAMPROW pointers[kRowsPerCall];
    for (int i = 0; i < kRowsPerCall; ++i) pointers[i] = rows + row * static_cast<std::size_t>(i);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = first + static_cast<int>(cinfo.next_scanline), n = std::min(kRowsPerCall, end - y);
        flattenRowsTo(bitmap, y, y + n, rows);
        jpeg_write_scanlines(&cinfo, pointers, static_cast<JDIMENSION>(n));
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return !errors.warned;
}

// Decodes the JPEG data of `height` rows, `width` wide, and puts its rows
// keepFirst ... keepEnd - 1 as RGBA into `rgba`, through `rows`
// (kRowsPerCall rows of RGB).
bool decodeRows(const unsigned char* data, unsigned long size, int width, int height, int keepFirst, int keepEnd,
                std::uint8_t* rows, std::uint8_t* rgba) {
    jpeg_decompress_struct cinfo;
    JpegErrors errors;
    cinfo.err = errors.forCodec();
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, size);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_width != static_cast<JDIMENSION>(width) ||
        cinfo.output_height != static_cast<JDIMENSION>(height) || cinfo.output_components != 3) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    JSAMPROW pointers[kRowsPerCall];
    for (int i = 0; i < kRowsPerCall; ++i) pointers[i] = rows + row * static_cast<std::size_t>(i);
    while (static_cast<int>(cinfo.output_scanline) < keepEnd) {
        const int y = static_cast<int>(cinfo.output_scanline);
        const int n = static_cast<int>(
            jpeg_read_scanlines(&cinfo, pointers, static_cast<JDIMENSION>(std::min(kRowsPerCall, keepEnd - y))));
        if (n == 0) break;  // no more rows in the data
        for (int r = std::max(y, keepFirst); r < y + n; ++r)
            opaqueRGBA(rows + row * static_cast<std::size_t>(r - y),
                       rgba + static_cast<std::size_t>(r - keepFirst) * width * 4, static_cast<std::size_t>(width));
    }
    const bool whole = static_cast<int>(cinfo.output_scanline) >= keepEnd;
    jpeg_destroy_decompress(&cinfo);
    return whole && !errors.warned;
}

}  // namespace

std::optional<Image> jpegRoundTrip(const Image& image, double quality) {
    if (!encodable(image, "JPEG")) return std::nullopt;
    const Bitmap& bitmap = *image.bitmap();
    // A block row (the tallest MCU, of 4:2:0 chroma) on each side of a band
    // holds every block and chroma neighbour its rows are decoded from.
    constexpr int kBlockRow = 16;
    const long pixels = static_cast<long>(bitmap.width) * bitmap.height;
    const int blockRows = (bitmap.height + kBlockRow - 1) / kBlockRow;
    const int bands = static_cast<int>(
        std::clamp<long>(std::min<long>(pixels / policy::kPixelsPerCodingBand, blockRows / 3), 1, workerCount()));
    // The large buffer is made here, not on the workers, so that its memory
    // returns to the calling thread's heap. Its pages are faulted in by the
    // bands that decode into them, a band's at a time, not first in a pass
    // of their own.
    Bitmap out{bitmap.width, bitmap.height, PixelBytes(static_cast<std::size_t>(pixels) * 4)};
    auto bandRows = [&](int band) {
        return std::array<int, 2>{std::min(bitmap.height, blockRows * band / bands * kBlockRow),
                                  std::min(bitmap.height, blockRows * (band + 1) / bands * kBlockRow)};
    };
    std::atomic<bool> failed{false};
    inParallel(bands, [&](int band, int) {
        const auto [first, end] = bandRows(band);
        const int codedFirst = std::max(0, first - kBlockRow), codedEnd = std::min(bitmap.height, end + kBlockRow);
        // The band flattens the rows it codes itself (those beside it too),
        // a few at a time: no pass over the whole picture, and no copy of
        // it, before the bands.
        std::vector<std::uint8_t> rows(static_cast<std::size_t>(bitmap.width) * 3 * kRowsPerCall);
        unsigned char* data = nullptr;
        unsigned long size = 0;
        const bool ok = codeRows(bitmap, codedFirst, codedEnd, quality, rows.data(), &data, &size) &&
                        decodeRows(data, size, bitmap.width, codedEnd - codedFirst, first - codedFirst,
                                   end - codedFirst, rows.data(),
                                   &out.rgba[static_cast<std::size_t>(first) * bitmap.width * 4]);
        std::free(data);
        if (!ok) {
            fnd::log("JPEG copy: a band could not be coded");
            failed = true;
        }
    });
    if (failed) return std::nullopt;
    return Image(std::make_shared<Bitmap>(std::move(out)), 1.0, image.orientation());
}

namespace {

// What encodeJPEG writes beyond libjpeg's stream, for one kind of picture;
// the last few kinds measured are kept.
constexpr std::size_t kKeptMarkerKinds = 64;
struct MarkerBytes {
    int width, height;
    Orientation orientation;
    int libjpegQuality;
    long extra;
};
std::mutex markerBytesMutex;
std::vector<MarkerBytes> markerBytes;

}  // namespace

std::optional<std::size_t> encodedJPEGSize(const Image& image, double quality) {
    if (!encodable(image, "JPEG")) return std::nullopt;
    const Bitmap& bitmap = *image.bitmap();
    const long pixels = static_cast<long>(bitmap.width) * bitmap.height;
    // A large picture is coded in bands on the workers, faster than alone here.
    if (pixels / policy::kPixelsPerCodingBand > 1) {
        std::optional<std::vector<std::uint8_t>> bytes = encodeJPEG(image, quality);
        if (!bytes) return std::nullopt;
        return bytes->size();
    }
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(bitmap.width) * 3 * kRowsPerCall);
    unsigned char* data = nullptr;
    unsigned long size = 0;
    const bool coded = codeRows(bitmap, 0, bitmap.height, quality, rows.data(), &data, &size);
    std::free(data);
    if (!coded) return std::nullopt;
    const int q = libjpegQuality(quality);
    auto same = [&](const MarkerBytes& m) {
        return m.width == bitmap.width && m.height == bitmap.height && m.orientation == image.orientation() &&
               m.libjpegQuality == q;
    };
    {
        std::lock_guard<std::mutex> lock(markerBytesMutex);
        auto known = std::find_if(markerBytes.begin(), markerBytes.end(), same);
        if (known != markerBytes.end()) return static_cast<std::size_t>(static_cast<long>(size) + known->extra);
    }
    std::optional<std::vector<std::uint8_t>> bytes = encodeJPEG(image, quality);
    if (!bytes) return std::nullopt;
    std::lock_guard<std::mutex> lock(markerBytesMutex);
    if (std::none_of(markerBytes.begin(), markerBytes.end(), same)) {
        if (markerBytes.size() >= kKeptMarkerKinds) markerBytes.erase(markerBytes.begin());
        markerBytes.push_back({bitmap.width, bitmap.height, image.orientation(), q,
                               static_cast<long>(bytes->size()) - static_cast<long>(size)});
    }
    return bytes->size();
}

std::optional<std::vector<std::uint8_t>> encodePNG(const Image& image) {
    if (!encodable(image, "PNG")) return std::nullopt;
    VipsRef rgba = wrap(*image.bitmap());
    if (!rgba) return std::nullopt;
    VipsRef tagged;
    if (vips_copy(rgba.get(), tagged.out(), nullptr) != 0) {
        logVipsError("image could not be prepared for PNG");
        return std::nullopt;
    }
    attachExifOrientation(tagged.get(), image.orientation());
    void* buffer = nullptr;
    std::size_t length = 0;
    // Level 3 with the "up" filter: a third of the default's time on photos, and smaller.
    if (vips_pngsave_buffer(tagged.get(), &buffer, &length, "compression", 3, "filter", VIPS_FOREIGN_PNG_FILTER_UP,
                            nullptr) != 0) {
        logVipsError("image could not be encoded as PNG");
        return std::nullopt;
    }
    return takeBuffer(buffer, length);
}

}  // namespace img
