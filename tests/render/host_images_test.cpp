// The simulated host's images, pixel iteration and rectangle fills, on their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "sim/fill_matte.h"
#include "sim/host_errors.h"
#include "sim/pixel_iteration.h"
#include "sim/worlds.h"

namespace zv::sim {
namespace {

// These tests make images with a Worlds object, read and write pixels through PixelOf, and hand
// the same images to PixelIteration and FillRectInWorld. Expected pixel values rest on New
// returning zeroed memory, so what an operation skipped still reads as 0. Results are host error
// codes, with 0 for success, and Live counts the images not yet disposed of. Layout pairs a trace
// name with the row padding and row direction that the first two tests loop over.
struct Layout {
    const char* name;
    WorldLayout layout;
};
const Layout kLayouts[] = {
    {"packed", {0, false}}, {"padded", {12, false}}, {"bottom up", {4, true}}};

TEST(Worlds, NewImagesAreClearedAndDisposedOf) {
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.name);
        Worlds worlds;
        worlds.SetLayout(l.layout);
        World w{};
        ASSERT_EQ(worlds.New(3, 2, kNewWorldFlagDeep, &w), 0);
        EXPECT_EQ(w.flags, kWorldFlagDeep);
        EXPECT_EQ(w.width, 3);
        EXPECT_EQ(w.height, 2);
        EXPECT_EQ(w.extent.right, 3);
        EXPECT_EQ(w.extent.bottom, 2);
        // A bottom-up image has a negative row_bytes, so code that steps through rows must keep
        // the stride signed.
        EXPECT_EQ(l.layout.bottom_up, w.row_bytes < 0);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                const Pixel16 p = *PixelOf<Pixel16>(w, x, y);
                // The OR of the four channels is 0 only if each of them is 0.
                EXPECT_EQ(p.alpha | p.red | p.green | p.blue, 0);
            }
        }
        EXPECT_EQ(worlds.Live(), 1u);
        EXPECT_EQ(worlds.Dispose(&w), 0);
        // Dispose also clears the caller's record, so a stale pixel pointer does not stay in it.
        EXPECT_EQ(w.data, nullptr);
        EXPECT_EQ(worlds.Live(), 0u);
    }
}

// Images of megabytes, which the allocator takes from the system and may hand out again after
// a dispose: every byte of every row is zero at first, belongs to its image alone, and can be
// written, in every layout.
TEST(Worlds, LargeImagesAreClearedAndSeparateInEveryLayout) {
    struct Size {
        std::int32_t width;
        std::int32_t height;
        std::int32_t flags;
    };
    // With 4 bytes to an 8-bit pixel, a packed 1024 x 512 image takes exactly 2 MiB and one of
    // 1025 columns slightly more; the deep one, at 8 bytes, takes about 16 MB.
    const Size sizes[] = {{1024, 512, 0}, {1025, 512, 0}, {1920, 1080, kNewWorldFlagDeep}};
    for (const Layout& l : kLayouts) {
        for (const Size& size : sizes) {
            SCOPED_TRACE(std::string(l.name) + ", " + std::to_string(size.width) + " wide");
            Worlds worlds;
            worlds.SetLayout(l.layout);
            World a{};
            World b{};
            ASSERT_EQ(worlds.New(size.width, size.height, size.flags, &a), 0);
            ASSERT_EQ(worlds.New(size.width, size.height, size.flags, &b), 0);
            // The padding is counted in, so it too must be zero and writable: 1025 columns of 4
            // bytes with 12 of padding give 4112.
            const std::size_t row = static_cast<std::size_t>(size.width) * PixelBytes(a) +
                                    static_cast<std::size_t>(l.layout.row_padding);
            const auto all = [&](const World& w, unsigned char value) {
                for (std::int32_t y = 0; y < size.height; ++y) {
                    // Column 0 starts at the same address at either depth, so Pixel8 serves for
                    // deep images here as well.
                    const auto* p = reinterpret_cast<const unsigned char*>(PixelOf<Pixel8>(w, 0, y));
                    if (!std::all_of(p, p + row, [&](unsigned char c) { return c == value; })) {
                        return false;
                    }
                }
                return true;
            };
            EXPECT_TRUE(all(a, 0));
            EXPECT_TRUE(all(b, 0));
            // Both images are filled before either is checked; if they shared memory, a later
            // write to one would show up in the other.
            for (std::int32_t y = 0; y < size.height; ++y) {
                std::memset(PixelOf<Pixel8>(a, 0, y), 0x11, row);
                std::memset(PixelOf<Pixel8>(b, 0, y), 0x22, row);
            }
            EXPECT_TRUE(all(a, 0x11));
            EXPECT_TRUE(all(b, 0x22));
            EXPECT_EQ(worlds.Dispose(&a), 0);
            EXPECT_EQ(worlds.Dispose(&b), 0);
            EXPECT_EQ(worlds.Live(), 0u);
        }
    }
}

TEST(Worlds, RefusesBadRequests) {
    Worlds worlds;
    World w{};
    EXPECT_EQ(worlds.New(0, 4, 0, &w), kHostErrBadArgument);
    EXPECT_EQ(worlds.New(4, 4, 1, &w), kHostErrBadArgument);  // 1 is the record's bit, not the flag
    EXPECT_EQ(w.data, nullptr);
    // Its data points at a local variable that Worlds never handed out, so Dispose must refuse it,
    // not try to free it.
    World stranger{};
    int pixel = 0;
    stranger.data = &pixel;
    EXPECT_EQ(worlds.Dispose(&stranger), kHostErrBadArgument);
    EXPECT_EQ(worlds.Live(), 0u);
}

// Records each callback and fails at a chosen pixel.
struct Probe {
    std::vector<std::pair<int, int>> seen;
    // Counts callbacks from 1; -1 never matches, because the count is at least 1 when it is
    // compared.
    int fail_at = -1;
};
// The visit is logged and the output written before the result is chosen, so the failing call also
// leaves both behind.
ErrCode Record(void* refcon, std::int32_t x, std::int32_t y, Pixel8* in, Pixel8* out) {
    auto* probe = static_cast<Probe*>(refcon);
    probe->seen.emplace_back(x, y);
    out->red = static_cast<std::uint8_t>(in->red + 1);
    in->red = 99;  // a callback scribbling on its source must not reach the image
    return static_cast<int>(probe->seen.size()) == probe->fail_at ? 77 : 0;
}

TEST(PixelIteration, VisitsTheClippedAreaRowByRowAndStopsAtTheFirstError) {
    Worlds worlds;
    worlds.SetLayout({0, true});
    World img{};
    ASSERT_EQ(worlds.New(3, 3, 0, &img), 0);
    PixelIteration it;
    std::vector<std::pair<int, int>> progress;
    it.SetProgressSink(
        [&](std::int32_t done, std::int32_t total) { progress.emplace_back(done, total); });

    Probe probe;
    // Right and bottom are exclusive: clipped to the 3 x 3 image, this leaves columns 1 and 2 of
    // rows 0 and 1.
    const Rect area{1, -5, 9, 2};  // reaches outside on three sides
    EXPECT_EQ(it.Run8(10, 40, &img, &area, &probe, Record, &img), 0);
    const std::vector<std::pair<int, int>> order{{1, 0}, {2, 0}, {1, 1}, {2, 1}};
    EXPECT_EQ(probe.seen, order);
    EXPECT_EQ(PixelOf<Pixel8>(img, 2, 1)->red, 1);  // in place: the source copy was 0
    EXPECT_EQ(PixelOf<Pixel8>(img, 0, 0)->red, 0);
    // One report follows each finished row, counted up from the base: 10 + 1, then 10 + 2, with
    // the total of 40 passed through.
    const std::vector<std::pair<int, int>> rows{{11, 40}, {12, 40}};
    EXPECT_EQ(progress, rows);
    ASSERT_EQ(it.Calls().size(), 1u);
    EXPECT_EQ(it.Calls()[0].progress_base, 10);

    Probe failing;
    failing.fail_at = 3;
    // A null area means the whole image, so the third callback falls on (2, 0), the end of the
    // first row.
    EXPECT_EQ(it.Run8(0, 3, &img, nullptr, &failing, Record, &img), 77);
    EXPECT_EQ(failing.seen.size(), 3u);
    // The first run left 1 here, and this run adds 1 to it.
    EXPECT_EQ(PixelOf<Pixel8>(img, 2, 0)->red, 2);  // the failing pixel is still stored
    EXPECT_EQ(PixelOf<Pixel8>(img, 0, 1)->red, 0);
    EXPECT_EQ(worlds.Dispose(&img), 0);
}

TEST(PixelIteration, RefusesImagesOfTheOtherDepth) {
    Worlds worlds;
    World deep{};
    ASSERT_EQ(worlds.New(2, 2, kNewWorldFlagDeep, &deep), 0);
    PixelIteration it;
    Probe probe;
    EXPECT_EQ(it.Run8(0, 1, &deep, nullptr, &probe, Record, &deep), kHostErrBadArgument);
    // The depth is checked before the first callback, so a Pixel8 function never sees 16-bit data.
    EXPECT_TRUE(probe.seen.empty());
    EXPECT_EQ(worlds.Dispose(&deep), 0);
}

TEST(FillMatte, FillsTheClippedRectangleWithRoundedChannels) {
    Worlds worlds;
    World w8{}, w16{};
    ASSERT_EQ(worlds.New(4, 3, 0, &w8), 0);
    ASSERT_EQ(worlds.New(4, 3, kNewWorldFlagDeep, &w16), 0);
    // Channels are in the order alpha, red, green, blue.
    const FloatColor c{1.0f, 0.5f, 0.0f, 2.0f};  // 2.0 is held at full
    // Clipped to the 4 x 3 images, this covers columns 0 and 1 of rows 1 and 2.
    const Rect r{-2, 1, 2, 9};
    EXPECT_EQ(FillRectInWorld(c, r, &w8), 0);
    EXPECT_EQ(FillRectInWorld(c, r, &w16), 0);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const bool inside = x < 2 && y >= 1;
            const Pixel8 p = *PixelOf<Pixel8>(w8, x, y);
            const Pixel16 q = *PixelOf<Pixel16>(w16, x, y);
            EXPECT_EQ(p.alpha, inside ? 255 : 0);
            EXPECT_EQ(p.red, inside ? 128 : 0);  // 127.5 + 0.5
            EXPECT_EQ(p.blue, inside ? 255 : 0);
            // Full scale at this depth is 32768, so 0.5 gives exactly 16384 and rounding changes
            // nothing.
            EXPECT_EQ(q.red, inside ? 16384 : 0);
            EXPECT_EQ(q.blue, inside ? 32768 : 0);
        }
    }
    EXPECT_EQ(worlds.Dispose(&w8), 0);
    EXPECT_EQ(worlds.Dispose(&w16), 0);
}

}  // namespace
}  // namespace zv::sim
