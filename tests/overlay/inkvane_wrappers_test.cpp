// The drawing-library wrappers and the 16.16 conversion, in process: what the host cannot
// observe through FilterMain (how often a wrapper releases, what an exception says).
#include "overlay/inkvane_wrappers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "engine/render_context.h"
#include "overlay/window_mapping.h"
#include "support/fixture_host.h"

namespace zv {
namespace {

// The suite holds a plain function pointer, which cannot carry state, so the count and the result
// to return are globals. Each test that uses them sets both before it makes a wrapper.
int g_release_calls = 0;
ErrCode g_release_result = 0;
ErrCode CountingRelease(void*) {
    ++g_release_calls;
    return g_release_result;
}

INKVANE_SupplierSuite1 CountingSupplier() {
    // The other members of the suite are null, so a wrapper in these tests can call nothing but
    // the release.
    INKVANE_SupplierSuite1 s{};
    s.SupplierReleaseRef = &CountingRelease;
    return s;
}

INKVANE_PathRef SomePath() {
    // The address of a static serves as a non-null reference; the counting release does not look
    // at it.
    static int object;
    return reinterpret_cast<INKVANE_PathRef>(&object);
}

TEST(InkvanePath, ReleasesItsReferenceOnce) {
    const INKVANE_SupplierSuite1 supplier = CountingSupplier();
    g_release_calls = 0;
    g_release_result = 0;
    {
        INKVANE_PathP path(SomePath(), &supplier);
        path.Release();
        path.Release();
        EXPECT_EQ(path.get(), nullptr);
    }
    // Counted after the scope has closed, so it covers two explicit releases and the destructor:
    // the first release clears the reference and the others find nothing to do. A wrapper made
    // with null makes no call, and the count stays at 1.
    EXPECT_EQ(g_release_calls, 1);
    {
        INKVANE_PathP empty(nullptr, &supplier);
        empty.Release();
    }
    EXPECT_EQ(g_release_calls, 1);
}

TEST(InkvanePath, FailedReleaseRaisesTheCodeAndIsNotRetried) {
    const INKVANE_SupplierSuite1 supplier = CountingSupplier();
    g_release_calls = 0;
    g_release_result = 11;
    try {
        INKVANE_PathP path(SomePath(), &supplier);
        path.Release();
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        const auto* ink = dynamic_cast<const INKVANE_Exception*>(&e);
        ASSERT_NE(ink, nullptr);
        EXPECT_EQ(ink->code(), 11);
        EXPECT_STREQ(e.what(), "Unknown exception");
        const INKVANE_Exception copy = *ink;
        EXPECT_EQ(copy.code(), 11);
        EXPECT_STREQ(copy.what(), "Unknown exception");
    }
    // The destructor ran while the exception left the try block. A count of 1 shows that the
    // reference is given up even when its release fails.
    EXPECT_EQ(g_release_calls, 1);
}

// An error leaving the drawing destroys the wrapper; a failing release there must not throw.
TEST(InkvanePath, DestructorSwallowsAFailingRelease) {
    const INKVANE_SupplierSuite1 supplier = CountingSupplier();
    g_release_calls = 0;
    g_release_result = 11;
    try {
        INKVANE_PathP path(SomePath(), &supplier);
        // The release fails with 11 while 9 is on its way out. A second exception from the
        // destructor would end the program, so the handler has to receive 9.
        throw ErrCode{9};
    } catch (ErrCode code) {
        EXPECT_EQ(code, 9);
    }
    EXPECT_EQ(g_release_calls, 1);
}

// The value is scaled by 65536, moved half a unit away from zero and truncated, so 2.5 units give
// 3 and -2.5 give -3. The limits apply to the rounded result: -32768.00001 scales to about
// -2147483648.66, rounds to -2147483649 and is refused.
TEST(FixedPoint, RoundsHalvesAwayFromZeroAndRefusesOverflow) {
    struct Case {
        double u;
        bool fits;
        Fixed fixed;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {2.5 / 65536, true, 3},
        {-2.5 / 65536, true, -3},
        {0.4 / 65536, true, 0},
        {-0.4 / 65536, true, 0},
        {1.0, true, 65536},
        {32767.99999, true, 2147483647},  // 2147483647.34 + 0.5 truncates to the maximum
        {-32768.0, true, std::numeric_limits<Fixed>::min()},
        {32768.0, false, 0},
        {-32768.00001, false, 0},
        {1e300, false, 0},
        {nan, false, 0},
        {-std::numeric_limits<double>::infinity(), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.u);
        Fixed out = 0;
        EXPECT_EQ(ToFixed(c.u, &out), c.fits);
        EXPECT_EQ(out, c.fixed);
    }
}

TEST(WriteParam, WritesFloatSlidersOnly) {
    test::FixtureHost f;
    f.SetPopup(22, 2);
    f.SetSlider(6, 1.5);
    std::optional<RenderContext> view;
    (void)BuildRenderContext(&f.in(), f.params(), nullptr, false, &view);
    const RenderContext& ctx = *view;
    ParamDef* const* defs = f.params();
    // The ids are saved first because a write marks a parameter by setting kParamChanged in its
    // id; an unchanged id proves that the write was ignored.
    const std::int32_t id22 = defs[22]->id;
    const std::int32_t id23 = defs[23]->id;
    const std::int32_t id6 = defs[6]->id;
    WriteParam(ctx, 22, Write::Set, 5.0);
    WriteParam(ctx, 23, Write::Add, 5.0);
    WriteParam(ctx, 40, Write::Set, 5.0);
    EXPECT_EQ(defs[22]->u.popup.value, 2);
    EXPECT_EQ(defs[22]->id, id22);
    EXPECT_EQ(defs[23]->id, id23);
    // Add works on the current value, 1.5 + 2.0 = 3.5, while the Set below replaces it.
    WriteParam(ctx, 6, Write::Add, 2.0);
    EXPECT_EQ(defs[6]->u.slider.value, 3.5);
    EXPECT_EQ(defs[6]->id, id6 | kParamChanged);
    WriteParam(ctx, 6, Write::Set, -1.0);
    EXPECT_EQ(defs[6]->u.slider.value, -1.0);
}

}  // namespace
}  // namespace zv
