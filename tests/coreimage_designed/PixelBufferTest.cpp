// A pixel buffer filled from a picture placed inside it: every float of the
// picture's pixels where it lies, positive zeros around it, on one worker and
// several, for a picture as wide as the buffer and one wider than a tile.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/coreimage/filters/designed/PixelBuffer.h"
#include "tests/coreimage_designed/Pictures.h"

using namespace citest;

TEST(PixelBuffer, APlacedPictureFillsItsPlaceAndLeavesClearAroundIt) {
    struct Case {
        ci::PixelRect buffer, picture;
    };
    const Case cases[] = {{{0, 0, 9, 5}, {0, 0, 9, 5}},           // the whole buffer
                          {{-3, 2, 17, 40}, {1, 5, 11, 31}},      // margins on every side
                          {{4, -6, 13, 21}, {4, -1, 13, 16}},     // as wide as the buffer, rows clear above
                          {{0, 0, 1103, 70}, {2, 1, 1100, 68}}};  // wider than a tile, taller than a band
    for (const Case& c : cases) {
        // Decoded from bytes (the source computes its tiles), as a filter's input is.
        const ci::Image input = ciImage(detailedPicture(c.picture.width, c.picture.height));
        ci::RenderPass pass;
        const vips::VImage pixels = ci::pixelsOf(input, {0, 0, c.picture.width, c.picture.height}, pass);
        const std::vector<float> want = floatPixels(input, cg::Rect(0, 0, c.picture.width, c.picture.height));
        for (int workers : {1, 3}) {
            Concurrency scope(workers);
            ci::designed::PixelBuffer buffer(c.buffer);
            // What a reused buffer holds from its last pass.
            for (int row = 0; row < c.buffer.height; ++row)
                std::fill(buffer.storedRow(row), buffer.storedRow(row) + c.buffer.width * 4, 7.0f);
            buffer.fillPlaced(pixels, c.picture);
            for (int row = 0; row < c.buffer.height; ++row)
                for (int column = 0; column < c.buffer.width; ++column) {
                    const int x = c.buffer.x + column, y = c.buffer.maxY() - 1 - row;
                    const bool inside = x >= c.picture.x && x < c.picture.maxX() && y >= c.picture.y &&
                                        y < c.picture.maxY();
                    const std::size_t at = inside ? (static_cast<std::size_t>(c.picture.maxY() - 1 - y) *
                                                         static_cast<std::size_t>(c.picture.width) +
                                                     static_cast<std::size_t>(x - c.picture.x)) *
                                                        4
                                                  : 0;
                    for (int k = 0; k < 4; ++k) {
                        const float expected = inside ? want[at + static_cast<std::size_t>(k)] : 0.0f;
                        ASSERT_EQ(bits(buffer.atStored(column, row)[k]), bits(expected))
                            << "buffer " << c.buffer.width << "x" << c.buffer.height << " on " << workers
                            << " workers, pixel (" << x << ", " << y << ") band " << k;
                    }
                }
        }
    }
}
