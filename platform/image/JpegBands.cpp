#include "platform/image/JpegBands.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace img::detail {

template <class T>
T* MappedAllocator<T>::allocate(std::size_t n) {
    void* p = ::mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return static_cast<T*>(p);
}

template <class T>
void MappedAllocator<T>::deallocate(T* p, std::size_t n) {
    ::munmap(p, n * sizeof(T));
}

template struct MappedAllocator<std::uint8_t>;

namespace {

using Bytes = BandBytes;

int be16(const Bytes& b, std::size_t at) { return b[at] << 8 | b[at + 1]; }

// A Huffman table of the scan, for reading codes back: codes of up to
// kFastBits bits are looked up at once, longer ones found by length.
struct HuffmanTable {
    static constexpr int kFastBits = 12;
    bool defined = false;
    std::array<std::uint16_t, 1 << kFastBits> fast{};  // length << 8 | symbol; 0 for a longer code
    std::array<int, 17> maxCode{}, firstIndex{}, firstCode{};
    std::vector<std::uint8_t> symbols;
};

bool buildTable(const std::uint8_t* counts, const std::uint8_t* symbols, std::size_t total, HuffmanTable& t) {
    t = HuffmanTable{};
    t.defined = true;
    t.symbols.assign(symbols, symbols + total);
    int code = 0;
    std::size_t index = 0;
    for (int length = 1; length <= 16; ++length) {
        t.firstIndex[length] = static_cast<int>(index);
        t.firstCode[length] = code;
        for (int i = 0; i < counts[length - 1]; ++i, ++index, ++code) {
            if (length <= HuffmanTable::kFastBits) {
                const int shift = HuffmanTable::kFastBits - length;
                for (int low = 0; low < (1 << shift); ++low)
                    t.fast[(code << shift) | low] = static_cast<std::uint16_t>(length << 8 | symbols[index]);
            }
        }
        t.maxCode[length] = code - 1;  // below firstCode when no code has this length
        if (code > (1 << length)) return false;
        code <<= 1;
    }
    return index == total;
}

// Where a band's header and scan lie, and the shape of its MCUs.
struct Layout {
    std::size_t scanStart = 0, scanEnd = 0;  // the entropy-coded data, before the closing marker
    int width = 0, height = 0, mcuWidth = 0, mcuHeight = 0;
    std::size_t heightAt = 0;  // the frame header's height
    // The EXIF pixel heights equal to the frame's: offset, 2 or 4 bytes, byte order.
    struct ExifHeight {
        std::size_t at;
        int bytes;
        bool little;
    };
    std::vector<ExifHeight> exifHeights;
    // The blocks of one MCU in scan order: their DC and AC tables (indices into `tables`).
    std::vector<std::array<std::uint8_t, 2>> blocks;
    std::size_t lastFirstBlock = 0;      // the first block of the MCU's last component
    std::array<HuffmanTable, 8> tables;  // DC 0..3, AC 4..7
    long mcuColumns() const { return (width + mcuWidth - 1) / mcuWidth; }
    long mcuRows() const { return (height + mcuHeight - 1) / mcuHeight; }
};

// The pixel heights in an EXIF block (TIFF image length, EXIF pixel Y
// dimension) that hold the frame's height.
void findExifHeights(const Bytes& b, std::size_t start, std::size_t end, Layout& layout) {
    static constexpr std::uint8_t exifId[] = {'E', 'x', 'i', 'f', 0, 0};
    if (end - start < 14 || std::memcmp(&b[start], exifId, 6) != 0) return;
    const std::size_t tiff = start + 6;
    const bool little = b[tiff] == 'I' && b[tiff + 1] == 'I';
    if (!little && !(b[tiff] == 'M' && b[tiff + 1] == 'M')) return;
    const std::size_t size = end - tiff;
    auto u16 = [&](std::size_t at) -> unsigned {
        return little ? b[tiff + at] | b[tiff + at + 1] << 8 : b[tiff + at] << 8 | b[tiff + at + 1];
    };
    auto u32 = [&](std::size_t at) -> std::uint32_t {
        return little ? u16(at) | std::uint32_t(u16(at + 2)) << 16 : std::uint32_t(u16(at)) << 16 | u16(at + 2);
    };
    auto walk = [&](std::uint32_t ifd, auto& self, int depth) -> void {
        if (depth > 2 || ifd + 2 > size) return;
        const unsigned entries = u16(ifd);
        for (unsigned i = 0; i < entries && ifd + 2 + 12 * (i + 1) <= size; ++i) {
            const std::size_t at = ifd + 2 + 12 * i;
            const unsigned tag = u16(at), type = u16(at + 2);
            const std::uint32_t count = u32(at + 4);
            if (tag == 0x8769 && depth == 0) self(u32(at + 8), self, depth + 1);
            if ((tag == 0x0101 || tag == 0xa003) && count == 1 && (type == 3 || type == 4)) {
                const std::uint32_t value = type == 3 ? u16(at + 8) : u32(at + 8);
                if (value == static_cast<std::uint32_t>(layout.height))
                    layout.exifHeights.push_back({tiff + at + 8, type == 3 ? 2 : 4, little});
            }
        }
    };
    walk(u32(4), walk, 0);
}

// The markers up to the scan: one baseline frame, one scan of every
// component interleaved, no restart interval.
std::optional<Layout> readLayout(const Bytes& b) {
    Layout layout;
    if (b.size() < 4 || b[0] != 0xff || b[1] != 0xd8) return std::nullopt;
    struct Component {
        int id, h, v;
    };
    std::vector<Component> components;
    std::vector<std::pair<std::size_t, std::size_t>> exif;
    std::size_t at = 2;
    for (;;) {
        if (at + 4 > b.size() || b[at] != 0xff) return std::nullopt;
        const int marker = b[at + 1];
        const std::size_t length = be16(b, at + 2), body = at + 4, end = at + 2 + length;
        if (length < 2 || end > b.size()) return std::nullopt;
        if (marker == 0xc0 || marker == 0xc1) {
            if (length < 8 || b[body] != 8) return std::nullopt;
            layout.heightAt = body + 1;
            layout.height = be16(b, body + 1);
            layout.width = be16(b, body + 3);
            const int count = b[body + 5];
            if (length != 8u + 3u * count || count < 1) return std::nullopt;
            int hMax = 1, vMax = 1;
            for (int i = 0; i < count; ++i) {
                const int f = b[body + 7 + 3 * i];
                components.push_back({b[body + 6 + 3 * i], f >> 4, f & 15});
                if (components.back().h < 1 || components.back().v < 1) return std::nullopt;
                hMax = std::max(hMax, f >> 4), vMax = std::max(vMax, f & 15);
            }
            if (count == 1 && (components[0].h != 1 || components[0].v != 1)) return std::nullopt;
            layout.mcuWidth = 8 * hMax, layout.mcuHeight = 8 * vMax;
            if (layout.width < 1 || layout.height < 1) return std::nullopt;
        } else if (marker == 0xc4) {
            for (std::size_t p = body; p < end;) {
                if (p + 17 > end) return std::nullopt;
                const int kind = b[p] >> 4, id = b[p] & 15;
                std::size_t total = 0;
                for (int i = 0; i < 16; ++i) total += b[p + 1 + i];
                if (kind > 1 || id > 3 || p + 17 + total > end) return std::nullopt;
                if (!buildTable(&b[p + 1], &b[p + 17], total, layout.tables[kind * 4 + id])) return std::nullopt;
                p += 17 + total;
            }
        } else if (marker == 0xdd) {
            if (length != 4 || be16(b, body) != 0) return std::nullopt;
        } else if (marker == 0xda) {
            const int count = b[body];
            if (components.empty() || count != static_cast<int>(components.size()) || length != 6u + 2u * count)
                return std::nullopt;
            const std::size_t tail = body + 1 + 2 * count;
            if (b[tail] != 0 || b[tail + 1] != 63 || b[tail + 2] != 0) return std::nullopt;
            for (int i = 0; i < count; ++i) {
                const int id = b[body + 1 + 2 * i], tables = b[body + 2 + 2 * i];
                const auto c =
                    std::find_if(components.begin(), components.end(), [&](const Component& k) { return k.id == id; });
                if (c == components.end() || (tables >> 4) > 3 || (tables & 15) > 3) return std::nullopt;
                const std::uint8_t dc = static_cast<std::uint8_t>(tables >> 4);
                const std::uint8_t ac = static_cast<std::uint8_t>(4 + (tables & 15));
                if (!layout.tables[dc].defined || !layout.tables[ac].defined) return std::nullopt;
                layout.lastFirstBlock = layout.blocks.size();
                for (int k = 0; k < c->h * c->v; ++k) layout.blocks.push_back({dc, ac});
            }
            layout.scanStart = end;
            break;
        } else if (marker == 0xe1) {
            exif.emplace_back(body, end);  // read once the frame's height is known
        } else if (!((marker >= 0xe0 && marker <= 0xef) || marker == 0xfe || marker == 0xdb)) {
            return std::nullopt;  // another frame type or a marker this does not know
        }
        at = end;
    }
    for (const auto& [start, end] : exif) findExifHeights(b, start, end, layout);
    if (b.size() < layout.scanStart + 2 || b[b.size() - 2] != 0xff || b[b.size() - 1] != 0xd9) return std::nullopt;
    layout.scanEnd = b.size() - 2;
    return layout;
}

// Reads the entropy-coded data bit by bit, unstuffed.
class BitReader {
public:
    BitReader(const std::uint8_t* from, const std::uint8_t* end) : p_(from), end_(end) {}

    // Whether a marker stood in the data, or the reading ran past its end.
    bool broken() const { return marker_ || bitsRead_ > available_; }
    std::uint64_t position() const { return bitsRead_; }

    std::uint32_t peek(int bits) {
        if (count_ < bits) fill();
        return static_cast<std::uint32_t>(buffer_ >> (64 - bits));
    }
    void skip(int bits) {
        if (count_ < bits) fill();
        buffer_ <<= bits;
        count_ -= bits;
        bitsRead_ += bits;
    }
    // One Huffman-coded symbol, or -1.
    int symbol(const HuffmanTable& t) {
        if (count_ < 32) fill();
        const std::uint16_t e = t.fast[buffer_ >> (64 - HuffmanTable::kFastBits)];
        if (e != 0) {
            skip(e >> 8);
            return e & 0xff;
        }
        for (int length = HuffmanTable::kFastBits + 1; length <= 16; ++length) {
            const int code = static_cast<int>(buffer_ >> (64 - length));
            if (code <= t.maxCode[length] && code >= t.firstCode[length]) {
                skip(length);
                return t.symbols[t.firstIndex[length] + code - t.firstCode[length]];
            }
        }
        return -1;
    }
    // Skips one block's coefficients; false on data that is no block.
    bool skipBlock(const HuffmanTable& dc, const HuffmanTable& ac) { return skipDC(dc) && skipAC(ac); }
    bool skipDC(const HuffmanTable& dc) {
        const int s = symbol(dc);
        if (s < 0 || s > 15) return false;
        skip(s);
        return true;
    }
    bool skipAC(const HuffmanTable& ac) {
        for (int k = 1; k < 64;) {
            const int rs = symbol(ac);
            if (rs < 0) return false;
            const int run = rs >> 4, size = rs & 15;
            if (size == 0) {
                if (run != 15) break;
                k += 16;
                continue;
            }
            k += run;
            if (k > 63) return false;
            skip(size);
            ++k;
        }
        return true;
    }

private:
    void fill() {
        while (count_ <= 56) {
            std::uint8_t byte = 0;
            if (p_ < end_) {
                byte = *p_++;
                if (byte == 0xff) {
                    if (p_ < end_ && *p_ == 0) ++p_;
                    else marker_ = true;
                }
                available_ += 8;
            }
            buffer_ |= std::uint64_t(byte) << (56 - count_);
            count_ += 8;
        }
    }

    const std::uint8_t* p_;
    const std::uint8_t* end_;
    std::uint64_t buffer_ = 0;
    int count_ = 0;
    std::uint64_t bitsRead_ = 0, available_ = 0;
    bool marker_ = false;
};

// Reads the entropy-coded data byte by byte, unstuffed; zeros past its end.
class ByteReader {
public:
    ByteReader(const std::uint8_t* from, const std::uint8_t* end) : p_(from), end_(end) {}
    std::uint8_t next() {
        if (p_ >= end_) return 0;
        const std::uint8_t byte = *p_++;
        if (byte == 0xff) ++p_;
        return byte;
    }
    const std::uint8_t* at() const { return p_; }
    void skipPlain(std::size_t count) { p_ += count; }  // bytes known to hold no 0xff

private:
    const std::uint8_t* p_;
    const std::uint8_t* end_;
};

// The unstuffed bytes of a scan: its first `count`, or its last `count`.
std::vector<std::uint8_t> unstuffedHead(const Bytes& b, const Layout& layout, std::size_t count) {
    std::vector<std::uint8_t> out;
    out.reserve(count);
    for (ByteReader r(b.data() + layout.scanStart, b.data() + layout.scanEnd);
         out.size() < count && r.at() < b.data() + layout.scanEnd;)
        out.push_back(r.next());
    return out;
}

std::vector<std::uint8_t> unstuffedTail(const Bytes& b, const Layout& layout, std::size_t count) {
    // Every 0xff of the data is followed by a stuffed zero, and only it is.
    std::vector<std::uint8_t> out;
    for (std::size_t at = layout.scanEnd; out.size() < count && at > layout.scanStart;) {
        --at;
        if (b[at] == 0 && at > layout.scanStart && b[at - 1] == 0xff) --at;
        out.push_back(b[at]);
    }
    std::reverse(out.begin(), out.end());
    return out;
}

std::size_t unstuffedSize(const Bytes& b, const Layout& layout) {
    std::size_t stuffed = 0;
    const std::uint8_t* p = b.data() + layout.scanStart;
    const std::uint8_t* end = b.data() + layout.scanEnd;
    while (const void* ff = std::memchr(p, 0xff, end - p)) {
        p = static_cast<const std::uint8_t*>(ff) + 1;
        if (p < end && *p == 0) ++stuffed, ++p;
    }
    return layout.scanEnd - layout.scanStart - stuffed;
}

// Bit `at` on of the bytes, MSB first, up to 57 of them.
std::uint64_t bitsAt(const std::vector<std::uint8_t>& bytes, std::uint64_t at, int count) {
    std::uint64_t v = 0;
    const std::size_t first = at / 8;
    for (std::size_t i = 0; i < 8; ++i) v = v << 8 | (first + i < bytes.size() ? bytes[first + i] : 0);
    return (v << (at % 8)) >> (64 - count);
}

// The bits that end a band: a row's bits past its first MCU's last DC difference.
struct RowEnding {
    std::vector<std::uint8_t> bytes;  // unstuffed, from the scan's start, a byte past `end` at least
    std::uint64_t from = 0, end = 0;
};

struct Band {
    int first = 0, end = 0;  // rows coded
    Bytes bytes;
    std::optional<Layout> layout;
    std::uint64_t keptFrom = 0, keptEnd = 0;  // the scan's bits that are the whole's
    std::uint64_t start = 0;                  // where those bits begin in the whole's scan
    RowEnding firstRow;                       // how the band before ends (every band but the first)
    std::size_t unstuffed = 0, stuffing = 0;  // the bytes this band writes, and their 0xff
};

// Reads `rows` MCU rows; the position past the first MCU's last DC difference
// goes to `afterDC`.
bool readRows(BitReader& bits, const Layout& layout, long rows, std::uint64_t* afterDC) {
    const long columns = layout.mcuColumns();
    for (long m = 0; m < rows * columns; ++m)
        for (std::size_t i = 0; i < layout.blocks.size(); ++i) {
            const auto& tables = layout.blocks[i];
            if (!bits.skipDC(layout.tables[tables[0]])) return false;
            if (m == 0 && i == layout.lastFirstBlock && afterDC) *afterDC = bits.position();
            if (!bits.skipAC(layout.tables[tables[1]])) return false;
        }
    return !bits.broken();
}

// Whether the bits past `end` are the encoder's padding: ones to the end of the byte.
bool paddedAfter(const Bytes& b, const Layout& layout, std::uint64_t end) {
    const std::uint64_t total = 8 * unstuffedSize(b, layout);
    if (total < end || total - end >= 8) return false;
    const int padding = static_cast<int>(total - end);
    if (padding == 0) return true;
    const std::vector<std::uint8_t> last = unstuffedTail(b, layout, 1);
    return !last.empty() && (last[0] & ((1u << padding) - 1)) == (1u << padding) - 1;
}

// The MCU row a band begins with, coded again from the row above: where the
// band's own bits begin, and that row's ending.
bool readFirstRow(Band& band) {
    const Layout& layout = *band.layout;
    BitReader bits(band.bytes.data() + layout.scanStart, band.bytes.data() + layout.scanEnd);
    std::uint64_t afterDC = 0;
    if (!readRows(bits, layout, 1, &afterDC)) return false;
    band.keptFrom = bits.position();
    band.firstRow = {unstuffedHead(band.bytes, layout, band.keptFrom / 8 + 2), afterDC, band.keptFrom};
    return true;
}

// The ending of a picture's last MCU row coded alone.
std::optional<RowEnding> lastRowEnding(const Bytes& b, const Layout& layout) {
    BitReader bits(b.data() + layout.scanStart, b.data() + layout.scanEnd);
    std::uint64_t afterDC = 0;
    if (layout.mcuRows() != 1 || !readRows(bits, layout, 1, &afterDC) || !paddedAfter(b, layout, bits.position()))
        return std::nullopt;
    return RowEnding{unstuffedHead(b, layout, bits.position() / 8 + 1), afterDC, bits.position()};
}

// Where the band's bits end: the one place before the padding where the
// ending of its last row stands. Nothing when no place or more than one does.
std::optional<std::uint64_t> endBefore(const Band& band, const RowEnding& ending) {
    const Layout& layout = *band.layout;
    const std::uint64_t length = ending.end - ending.from;
    const std::uint64_t total = 8 * unstuffedSize(band.bytes, layout);
    const std::vector<std::uint8_t> tail = unstuffedTail(band.bytes, layout, length / 8 + 3);
    const std::uint64_t tailStart = total - 8 * tail.size();
    std::optional<std::uint64_t> found;
    for (int padding = 0; padding < 8; ++padding) {
        const std::uint64_t end = total - padding;
        if (end < band.keptFrom + length || end - length < tailStart) continue;
        if (padding > 0 && bitsAt(tail, end - tailStart, padding) != (1u << padding) - 1) continue;
        bool same = true;
        for (std::uint64_t i = 0; same && i < length; i += 56) {
            const int n = static_cast<int>(std::min<std::uint64_t>(56, length - i));
            same = bitsAt(tail, end - length - tailStart + i, n) == bitsAt(ending.bytes, ending.from + i, n);
        }
        if (!same) continue;
        if (found) return std::nullopt;
        found = end;
    }
    return found;
}

// Where the band's bits end, read through all its blocks.
bool readToEnd(Band& band) {
    const Layout& layout = *band.layout;
    BitReader bits(band.bytes.data() + layout.scanStart, band.bytes.data() + layout.scanEnd);
    if (!readRows(bits, layout, layout.mcuRows(), nullptr) || bits.position() < band.keptFrom) return false;
    band.keptEnd = bits.position();
    return paddedAfter(band.bytes, layout, band.keptEnd);
}

// The first eight kept bits of a band.
std::uint8_t headOf(const Band& band) {
    return static_cast<std::uint8_t>(bitsAt(band.firstRow.bytes, band.keptFrom, 8));
}

std::uint64_t loadBigEndian(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return std::endian::native == std::endian::little ? __builtin_bswap64(v) : v;
}

void storeBigEndian(std::uint8_t* p, std::uint64_t v) {
    if (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    std::memcpy(p, &v, 8);
}

// How many of the eight bytes are 0xff.
int countFF(std::uint64_t v) {
    const std::uint64_t t = ~v, low = 0x7f7f7f7f7f7f7f7full;
    return std::popcount(~(((t & low) + low) | t | low));
}

// Rewrites the band's kept bits, shifted to their place in the whole's scan,
// over the start of its own bytes (never ahead of what is still to be read),
// unstuffed. The bits of its first byte that the band before holds are left
// to that band; its last byte is completed with the next band's first bits
// (`after`), or with the padding's ones for the last band.
void shiftInPlace(Band& band, std::uint8_t after) {
    const Layout& layout = *band.layout;
    const int lead = static_cast<int>((8 - band.start % 8) % 8);  // bits held by the band before
    const std::uint64_t from = band.keptFrom + lead, bits = band.keptEnd - from;
    const std::uint64_t whole = bits / 8;
    const int tail = static_cast<int>(bits % 8), shift = static_cast<int>(from % 8);
    const std::uint8_t* end = band.bytes.data() + layout.scanEnd;
    ByteReader r(band.bytes.data() + layout.scanStart, end);
    for (std::uint64_t i = 0; i < from / 8; ++i) r.next();
    std::uint8_t* out = band.bytes.data();
    std::size_t stuffing = 0;
    unsigned current = r.next();
    std::uint64_t i = 0;
    while (i < whole) {
        const std::uint8_t* p = r.at();
        if (i + 8 <= whole && end - p >= 8) {
            // Eight bytes at once while none of them is stuffed.
            const std::uint64_t next = loadBigEndian(p);
            const std::uint64_t t = ~next;
            if (((t - 0x0101010101010101ull) & ~t & 0x8080808080808080ull) == 0) {
                const std::uint64_t word = std::uint64_t(current) << 56 | next >> 8;
                const std::uint64_t shifted = shift ? word << shift | (next & 0xff) >> (8 - shift) : word;
                storeBigEndian(out + i, shifted);
                stuffing += countFF(shifted);
                current = static_cast<unsigned>(next & 0xff);
                r.skipPlain(8);
                i += 8;
                continue;
            }
        }
        const unsigned next = r.next();
        const std::uint8_t byte = static_cast<std::uint8_t>(shift ? current << shift | next >> (8 - shift) : current);
        current = next;
        out[i++] = byte;
        stuffing += byte == 0xff;
    }
    std::size_t count = whole;
    if (tail > 0) {
        const unsigned next = r.next();
        const unsigned value = (shift ? current << shift | next >> (8 - shift) : current) & 0xffu;
        const unsigned own = value & (0xff00u >> tail) & 0xffu;
        const std::uint8_t byte = static_cast<std::uint8_t>(own | after >> tail);
        out[count++] = byte;
        stuffing += byte == 0xff;
    }
    band.unstuffed = count;
    band.stuffing = stuffing;
}

void appendStuffed(const std::uint8_t* from, std::size_t count, std::vector<std::uint8_t>& to) {
    for (const std::uint8_t* end = from + count; from != end;) {
        const std::uint8_t* ff = static_cast<const std::uint8_t*>(std::memchr(from, 0xff, end - from));
        const std::uint8_t* stop = ff ? ff + 1 : end;
        to.insert(to.end(), from, stop);
        from = stop;
        if (ff) to.push_back(0);
    }
}

template <class Header>
void putHeight(Header& header, const Layout& layout, int height) {
    header[layout.heightAt] = static_cast<std::uint8_t>(height >> 8);
    header[layout.heightAt + 1] = static_cast<std::uint8_t>(height);
    for (const Layout::ExifHeight& e : layout.exifHeights)
        for (int i = 0; i < e.bytes; ++i)
            header[e.at + i] = static_cast<std::uint8_t>(height >> (8 * (e.little ? i : e.bytes - 1 - i)));
}

}  // namespace

std::optional<std::vector<std::uint8_t>> encodeJpegInBands(int height, int mcuHeight, int bandCount,
                                                           const JpegRowsEncoder& encodeRows,
                                                           const SideBySide& sideBySide) {
    if (height < 1 || mcuHeight < 1) return std::nullopt;
    const int mcuRows = (height + mcuHeight - 1) / mcuHeight;
    const int n = std::min(bandCount, mcuRows);
    if (n < 2) return std::nullopt;
    std::vector<Band> bands(n);
    for (int k = 0; k < n; ++k) {
        const int firstRow = mcuRows * k / n, endRow = mcuRows * (k + 1) / n;
        bands[k].first = (k == 0 ? firstRow : firstRow - 1) * mcuHeight;
        bands[k].end = std::min(height, endRow * mcuHeight);
    }

    // The bands, and the last MCU row alone (task n), whose ending ends the last band.
    std::atomic<bool> failed{false};
    std::optional<RowEnding> lastRow;
    sideBySide(n + 1, [&](int k) {
        if (k == n) {
            const std::optional<Bytes> row = encodeRows((mcuRows - 1) * mcuHeight, height);
            const std::optional<Layout> layout = row ? readLayout(*row) : std::nullopt;
            if (layout && layout->mcuHeight == mcuHeight) lastRow = lastRowEnding(*row, *layout);
            if (!lastRow) failed = true;
            return;
        }
        Band& band = bands[k];
        std::optional<Bytes> bytes = encodeRows(band.first, band.end);
        if (bytes) band.bytes = std::move(*bytes);
        if (bytes) band.layout = readLayout(band.bytes);
        const bool ok = band.layout && band.layout->height == band.end - band.first &&
                        band.layout->mcuHeight == mcuHeight && (k == 0 || readFirstRow(band));
        if (!ok) failed = true;
    });
    if (failed) return std::nullopt;
    const Layout& top = *bands[0].layout;
    for (const Band& band : bands) {
        const Layout& l = *band.layout;
        if (l.width != top.width || l.mcuWidth != top.mcuWidth || l.blocks.size() != top.blocks.size())
            return std::nullopt;
    }
    // Every band's header is the first one's but for the height (the same
    // tables and metadata), which becomes the whole's.
    auto headerOf = [&](const Band& band) {
        std::vector<std::uint8_t> header(band.bytes.begin(),
                                         band.bytes.begin() + static_cast<std::ptrdiff_t>(band.layout->scanStart));
        putHeight(header, *band.layout, height);
        return header;
    };
    const std::vector<std::uint8_t> header = headerOf(bands[0]);
    for (int k = 1; k < n; ++k)
        if (headerOf(bands[k]) != header) return std::nullopt;

    sideBySide(n, [&](int k) {
        Band& band = bands[k];
        const std::optional<std::uint64_t> end = endBefore(band, k + 1 < n ? bands[k + 1].firstRow : *lastRow);
        if (end) band.keptEnd = *end;
        // An ending found in two places (a picture of few, repeating blocks): the band is read to its end.
        if (!end && !readToEnd(band)) failed = true;
        if (band.keptEnd < band.keptFrom + 8) failed = true;
    });
    if (failed) return std::nullopt;

    std::uint64_t start = 0;
    for (Band& band : bands) {
        band.start = start;
        start += band.keptEnd - band.keptFrom;
    }
    std::vector<std::uint8_t> heads(n + 1, 0xff);  // the last band is completed with ones
    for (int k = 1; k < n; ++k) heads[k] = headOf(bands[k]);

    sideBySide(n, [&](int k) { shiftInPlace(bands[k], heads[k + 1]); });

    // Stuffed again into the whole's bytes in order, each band let go once
    // copied: the pages of the whole are taken as the bands' are given back.
    std::size_t size = header.size() + 2;
    for (const Band& band : bands) size += band.unstuffed + band.stuffing;
    std::vector<std::uint8_t> joined;
    joined.reserve(size);
    joined.insert(joined.end(), header.begin(), header.end());
    for (Band& band : bands) {
        appendStuffed(band.bytes.data(), band.unstuffed, joined);
        Bytes().swap(band.bytes);
    }
    joined.push_back(0xff);
    joined.push_back(0xd9);
    return joined;
}

}  // namespace img::detail
