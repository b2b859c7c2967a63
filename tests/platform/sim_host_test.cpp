// The simulated host's own services: loading, string-cache reading and token expansion,
// handles, suites and fault injection. Expected values come from the host's contract.
#include "sim/sim_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sim/color_services.h"
#include "sim/hls_convert.h"
#include "sim/host_errors.h"
#include "sim/image_services.h"
#include "host/suites.h"
#include "sim/worlds.h"

namespace zv::sim {
namespace {

#if defined(_WIN32)
constexpr char kImageMagic[] = "MZ";  // a PE image starts with its DOS header
#else
constexpr char kImageMagic[] =
    "\x7F"
    "ELF";
#endif

TEST(ModuleLoaderTest, ReportsTheImageBaseAndRefusesWhatIsNoModule) {
    SimHost host;
    std::string error;
    ASSERT_TRUE(host.Load(ZELVANE_MODULE_PATH, &error)) << error;
    ASSERT_NE(host.Module().Base(), nullptr);
    EXPECT_EQ(std::memcmp(host.Module().Base(), kImageMagic, sizeof kImageMagic - 1),
              0);  // the image's header
    ASSERT_EQ(host.Run(Command::GlobalSetup), 0);
    EXPECT_EQ(host.Strings().LastModuleBase(), host.Module().Base());
    EXPECT_EQ(host.Run(Command::GlobalTeardown), 0);

    SimHost other;
    EXPECT_FALSE(other.Load("/nonexistent/Zelvane.so", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(other.Run(Command::About), kHostErrNotProvided);
}

TEST(StringTokensTest, ExpandsEachTokenOnce) {
    struct Case {
        const char* raw;
        const char* shown;
    };
    const Case cases[] = {
        {"z^^2", "z^2"},
        {"^^^^", "^^"},
        {"^", "^"},
        {"a#{cr}b", "a\nb"},
        {"#{copy}", "\xC2\xA9"},
        {"Couldn#{rsquo}t", "Couldn\xE2\x80\x99t"},
        {"{{*CopyYear*}}", "2031"},
        {"#{other}", "#{other}"},
        {"#{cr", "#{cr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(ExpandStringTokens(c.raw, 2031), c.shown);
    }
}

// A small table in the fixed layout, to feed the cache malformed variants.
struct Table {
    StringTableEntry entries[3] = {
        {"$$$/KZ/Zelvane/LStr/0000=A^^", 0, 0, 0},
        {"$$$/KZ/Zelvane/LStr/0001=B", 0, 0, 0},
        {nullptr, ~std::uint64_t{0}, ~std::uint64_t{0}, 0},
    };
    StringTableDescriptor descriptor = {"T", 3, entries, 0};
};

TEST(StringCacheTest, ReadsAWellFormedTableByKeyNumber) {
    Table t;
    StringCache cache;
    auto* variable = reinterpret_cast<Kel_ZLStrCache_Opaque*>(&t.descriptor);
    ASSERT_EQ(cache.Create(&variable, kStringCacheSelector, nullptr), 0);
    ASSERT_NE(variable, nullptr);
    EXPECT_STREQ(cache.Load(variable, 0), "A^");
    EXPECT_STREQ(cache.Load(variable, 1), "B");
    EXPECT_STREQ(cache.Load(variable, 2), "");
    EXPECT_EQ(cache.BadCalls(), 1);
    cache.Release(&variable);
    EXPECT_EQ(variable, nullptr);
    EXPECT_EQ(cache.Live(), 0u);
    cache.Release(&variable);  // nothing to release any more
    EXPECT_EQ(cache.BadCalls(), 2);
}

TEST(StringCacheTest, RefusesMalformedTables) {
    struct Case {
        const char* name;
        void (*spoil)(Table&);
    };
    const Case cases[] = {
        {"count 0", [](Table& t) { t.descriptor.count = 0; }},
        {"count past the terminator", [](Table& t) { t.descriptor.count = 2; }},
        {"no entries", [](Table& t) { t.descriptor.entries = nullptr; }},
        {"null key", [](Table& t) { t.entries[1].key = nullptr; }},
        {"key without number", [](Table& t) { t.entries[1].key = "$$$/KZ/Zelvane/LStr/x=B"; }},
        {"other prefix", [](Table& t) { t.entries[1].key = "$$$/KZ/Other/LStr/0001=B"; }},
        {"duplicate number", [](Table& t) { t.entries[1].key = "$$$/KZ/Zelvane/LStr/0000=B"; }},
        {"non-zero reserved field", [](Table& t) { t.entries[0].reserved2 = 1; }},
        {"terminator fields", [](Table& t) { t.entries[2].reserved2 = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Table t;
        c.spoil(t);
        StringCache cache;
        auto* variable = reinterpret_cast<Kel_ZLStrCache_Opaque*>(&t.descriptor);
        EXPECT_EQ(cache.Create(&variable, kStringCacheSelector, nullptr), kHostErrBadStringTable);
        EXPECT_EQ(variable, nullptr);
        EXPECT_EQ(cache.Live(), 0u);
    }
}

TEST(HandleStoreTest, TracksLiveHandlesAndRefusesStrangers) {
    HandleStore store;
    const HostHandle a = store.New(8);
    const HostHandle b = store.New(0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(*a, *b);
    EXPECT_EQ(static_cast<unsigned char*>(*a)[7], HandleStore::kFill);  // never pre-zeroed
    EXPECT_EQ(store.Live(), 2u);
    EXPECT_EQ(store.Lock(a), *a);
    store.Unlock(a);
    store.Dispose(a);
    store.Dispose(a);
    void* stranger = nullptr;
    store.Dispose(&stranger);
    EXPECT_EQ(store.Lock(&stranger), nullptr);
    EXPECT_EQ(store.BadCalls(), 3);
    EXPECT_EQ(store.New(HandleStore::kMaxBlock + 1), nullptr);
    store.Dispose(b);
    EXPECT_EQ(store.Live(), 0u);
}

TEST(FaultInjectorTest, FailsExactlyThePlannedCall) {
    FaultInjector faults;
    // The planned code, or -1 when the call goes through (and leaves the code alone).
    const auto take = [&](HostCall kind) {
        ErrCode code = -1;
        return faults.Take(kind, &code) ? code : (code == -1 ? -1 : -2);
    };
    faults.FailNth(HostCall::AddParam, 3, 42);
    faults.FailNth(HostCall::Exp, 1, 9);        // exp has no way to fail: counted only
    faults.FailNth(HostCall::AddParam, 2, 41);  // planned out of order
    faults.FailNth(HostCall::AddParam, 2, 40);  // a second plan for a call fires never
    EXPECT_EQ(take(HostCall::Exp), -1);
    EXPECT_EQ(take(HostCall::AddParam), -1);
    EXPECT_EQ(take(HostCall::AddParam), 41);
    EXPECT_EQ(take(HostCall::AddParam), 42);
    EXPECT_EQ(take(HostCall::AddParam), -1);
    faults.FailNth(HostCall::AddParam, 2, 7);  // a call already made: never fires
    faults.FailNext(HostCall::AddParam, 43);
    EXPECT_EQ(take(HostCall::AddParam), 43);
    EXPECT_EQ(take(HostCall::AddParam), -1);
    EXPECT_EQ(faults.Count(HostCall::AddParam), 6);
    EXPECT_EQ(faults.Count(HostCall::Exp), 1);
    EXPECT_EQ(faults.Injected(), 3);
    faults.Reset();
    EXPECT_EQ(faults.Count(HostCall::AddParam), 0);
    faults.FailNth(HostCall::AddParam, 1, 44);  // plans made after a reset count from it
    EXPECT_EQ(take(HostCall::AddParam), 44);
}

// Calls the host's suite services the way the module does, through the input record.
const void* Acquire(SimHost& host, const char* name, std::int32_t version, ErrCode* code) {
    const void* table = reinterpret_cast<const void*>(1);  // the host must overwrite it
    *code = host.In().suites->AcquireSuite(name, version, &table);
    return table;
}

TEST(SuiteRegistryTest, OffersWithholdsAndCountsSuites) {
    SimHost host;
    const int table = 0;
    host.Suites().Register("S", 1, &table);
    ErrCode code = 0;
    EXPECT_EQ(Acquire(host, "S", 1, &code), &table);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Acquire(host, "S", 2, &code), nullptr);  // the version is part of the name
    EXPECT_NE(code, 0);
    EXPECT_EQ(host.Suites().Outstanding(), 1);
    EXPECT_EQ(host.In().suites->ReleaseSuite("S", 1), 0);
    EXPECT_EQ(host.In().suites->ReleaseSuite("S", 1), kHostErrBadArgument);  // not held
    EXPECT_EQ(host.Suites().BadReleases(), 1);

    host.Suites().Withhold("S", 1);
    EXPECT_EQ(Acquire(host, "S", 1, &code), nullptr);
    host.Suites().Withhold("S", 1, false);
    host.Suites().SetCodeWithTable(0x55);
    EXPECT_EQ(Acquire(host, "S", 1, &code), &table);
    EXPECT_EQ(code, 0x55);
    host.Faults().FailNext(HostCall::AcquireSuite, 0x66);
    EXPECT_EQ(Acquire(host, "S", 1, &code), nullptr);
    EXPECT_EQ(code, 0x66);
    EXPECT_EQ(host.Suites().Acquired("S", 1), 2);
    EXPECT_EQ(host.Suites().Released("S", 1), 1);
    EXPECT_EQ(host.Suites().Requests("S", 1), 4);

    host.OfferSuites(false);
    EXPECT_EQ(host.In().suites, nullptr);
    host.OfferSuites(true);
    EXPECT_EQ(host.In().suites->ReleaseSuite("S", 1), 0);
    std::string why;
    EXPECT_FALSE(host.Clean(&why));  // the stray release above is remembered
    EXPECT_NE(why.find("not held"), std::string::npos) << why;
}

struct Counter {
    int value = 0;
};

TEST(SimHostTest, ExtensionsAreMadeOnceAndTheCurrentHostNests) {
    SimHost outer;
    outer.Extension<Counter>().value = 3;
    EXPECT_EQ(outer.Extension<Counter>().value, 3);
    {
        SimHost inner;
        EXPECT_EQ(&SimHost::Current(), &inner);
        EXPECT_EQ(inner.Extension<Counter>().value, 0);
    }
    EXPECT_EQ(&SimHost::Current(), &outer);
}

// The conversion as the module calls it, through the utility table: a planned fault gives its
// code and leaves the pixel alone, and the state used is the current host's.
TEST(SimHostTest, ColourConversionCountsFailsAndRecordsInTheCurrentHost) {
    SimHost outer;
    SimHost inner;
    inner.Colors().record = true;
    inner.Faults().FailNth(HostCall::HlsToRgb8, 2, 77);
    const HlsColor hls{120 << 16, 16384, 65536};
    Pixel8 want{9, 0, 0, 0};
    HlsToPixel8(hls, &want);
    const auto convert = outer.Utils().HlsToRgb8;  // the same callback in every host
    for (const ErrCode expected : {0, 77, 0}) {
        Pixel8 p{9, 1, 2, 3};
        EXPECT_EQ(convert(inner.Effect(), &hls, &p), expected);
        const Pixel8 now = expected == 0 ? want : Pixel8{9, 1, 2, 3};
        EXPECT_TRUE(p.alpha == now.alpha && p.red == now.red && p.green == now.green &&
                    p.blue == now.blue);
    }
    EXPECT_EQ(inner.Faults().Count(HostCall::HlsToRgb8), 3);
    EXPECT_EQ(inner.Colors().triples.size(), 2u);
    EXPECT_EQ(outer.Faults().Count(HostCall::HlsToRgb8), 0);
    EXPECT_TRUE(outer.Colors().triples.empty());
    EXPECT_EQ(&inner.Colors(), &inner.Extension<ColorState>());
}

// A conversion nobody watches is the memo's look-up alone: the same colour, no count, no log
// line. The call log is off until started, notes each call with what it is about, and takes
// the per-sample calls (conversions and math) only when asked to, which also watches them.
TEST(SimHostTest, CallLogAndUnwatchedConversions) {
    SimHost host;
    UtilityCallbacks& u = host.Utils();
    const HlsColor hls{120 << 16, 16384, 65536};
    Pixel8 want{9, 0, 0, 0};
    HlsToPixel8(hls, &want);
    const auto samples = [&] {
        Pixel8 p{9, 1, 2, 3};
        EXPECT_EQ(u.HlsToRgb8(host.Effect(), &hls, &p), 0);
        EXPECT_TRUE(p.alpha == want.alpha && p.red == want.red && p.green == want.green &&
                    p.blue == want.blue);
        (void)u.exp(1.0);
    };
    const auto kinds = [&] {
        std::vector<HostCall> k;
        for (const LoggedCall& c : host.Calls().Calls()) k.push_back(c.kind);
        return k;
    };

    samples();
    EXPECT_TRUE(host.Calls().Calls().empty());
    EXPECT_EQ(host.Faults().Count(HostCall::HlsToRgb8), 0);
    EXPECT_EQ(host.Faults().Count(HostCall::Exp), 1);

    host.Calls().Start();
    const HostHandle h = u.NewHandle(8);
    samples();
    u.DisposeHandle(h);
    EXPECT_EQ(kinds(), (std::vector<HostCall>{HostCall::NewHandle, HostCall::DisposeHandle}));
    EXPECT_EQ(host.Calls().Calls()[0].subject, h);
    EXPECT_EQ(host.Calls().Calls()[0].number, 8);
    EXPECT_EQ(host.Calls().Calls()[1].subject, h);
    EXPECT_EQ(host.Faults().Count(HostCall::HlsToRgb8), 0);

    host.Calls().Start(true);
    samples();
    EXPECT_EQ(kinds(), (std::vector<HostCall>{HostCall::HlsToRgb8, HostCall::Exp}));
    EXPECT_EQ(host.Faults().Count(HostCall::HlsToRgb8), 1);
    host.Calls().Stop();
    samples();
    EXPECT_EQ(host.Calls().Calls().size(), 2u);
    EXPECT_EQ(host.Faults().Count(HostCall::HlsToRgb8), 1);
}

// The conversions take the watched path exactly while something watches them, whatever made
// that change: a plan for one depth watches that depth alone, a plan that fired or was reset
// watches nothing any more, and the state used follows the current host through a scope.
// "counted" is whether the call was counted (only watched calls are), "code" what it returned.
TEST(SimHostTest, ConversionsAreWatchedExactlyWhileSomethingWatchesThem) {
    SimHost host;
    ErrCode code = 0;
    const auto* color16 =
        static_cast<const Color16Suite1*>(Acquire(host, kColor16SuiteName, kColor16SuiteVersion, &code));
    ASSERT_EQ(code, 0);
    const HlsColor hls{240 << 16, 32768, 49152};
    Pixel8 want8{9, 0, 0, 0};
    HlsToPixel8(hls, &want8);
    Pixel16 want16{9, 0, 0, 0};
    HlsToPixel16(hls, &want16);
    // One conversion of the depth asked for; true when the pixel is what the code says.
    const auto convert = [&](bool deep, ErrCode* got) {
        if (deep) {
            Pixel16 p{9, 1, 2, 3};
            *got = color16->HlsToRgb16(host.Effect(), &hls, &p);
            const Pixel16 now = *got == 0 ? want16 : Pixel16{9, 1, 2, 3};
            return p.alpha == now.alpha && p.red == now.red && p.green == now.green &&
                   p.blue == now.blue;
        }
        Pixel8 p{9, 1, 2, 3};
        *got = host.Utils().HlsToRgb8(host.Effect(), &hls, &p);
        const Pixel8 now = *got == 0 ? want8 : Pixel8{9, 1, 2, 3};
        return p.alpha == now.alpha && p.red == now.red && p.green == now.green &&
               p.blue == now.blue;
    };
    struct Step {
        const char* what;
        void (*change)(SimHost&);
        bool deep;
        bool counted;
        ErrCode code;
    };
    const Step kSteps[] = {
        {"nothing watches", [](SimHost&) {}, false, false, 0},
        {"a 16-bit plan leaves 8 bits alone",
         [](SimHost& h) { h.Faults().FailNth(HostCall::HlsToRgb16, 2, 55); }, false, false, 0},
        {"and watches 16 bits", [](SimHost&) {}, true, true, 0},
        {"until its fault", [](SimHost&) {}, true, true, 55},
        {"after which nothing watches", [](SimHost&) {}, true, false, 0},
        {"a plan reset before its call",
         [](SimHost& h) {
             h.Faults().FailNext(HostCall::HlsToRgb8, 66);
             h.Faults().Reset();
         },
         false, false, 0},
        {"a plan for the next call", [](SimHost& h) { h.Faults().FailNext(HostCall::HlsToRgb8, 66); },
         false, true, 66},
        {"a log of samples", [](SimHost& h) { h.Calls().Start(true); }, true, true, 0},
        {"a log stopped", [](SimHost& h) { h.Calls().Stop(); }, true, false, 0},
        {"a log without samples", [](SimHost& h) { h.Calls().Start(); }, false, false, 0},
    };
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.what);
        step.change(host);
        const HostCall kind = step.deep ? HostCall::HlsToRgb16 : HostCall::HlsToRgb8;
        const std::int64_t before = host.Faults().Count(kind);
        ErrCode got = -1;
        EXPECT_TRUE(convert(step.deep, &got));
        EXPECT_EQ(got, step.code);
        EXPECT_EQ(host.Faults().Count(kind), before + (step.counted ? 1 : 0));
    }
    host.Calls().Stop();

    // A host made later is the current one, and its state is used until a scope brings the
    // recording host back, and no longer after it.
    host.Colors().record = true;
    SimHost other;
    ErrCode got = -1;
    EXPECT_TRUE(convert(false, &got));
    EXPECT_TRUE(convert(true, &got));
    EXPECT_TRUE(host.Colors().triples.empty());
    {
        const SimHost::CurrentScope scope(&host);
        EXPECT_TRUE(convert(true, &got));
        EXPECT_EQ(host.Colors().triples.size(), 1u);
    }
    EXPECT_TRUE(convert(false, &got));
    EXPECT_EQ(host.Colors().triples.size(), 1u);
    EXPECT_TRUE(other.Colors().triples.empty());
    const SimHost::CurrentScope scope(&host);
    EXPECT_EQ(host.In().suites->ReleaseSuite(kColor16SuiteName, kColor16SuiteVersion), 0);
}

#if GTEST_HAS_DEATH_TEST && !defined(_WIN32)
// A conversion while no host is current has no state to use: it stops the process and says
// why, for both depths, rather than reading whatever lies where a state would be.
TEST(SimHostDeathTest, AConversionWithNoCurrentHostStopsWithAMessage) {
    SimHost host;
    ErrCode code = 0;
    const auto* color16 = static_cast<const Color16Suite1*>(
        Acquire(host, kColor16SuiteName, kColor16SuiteVersion, &code));
    ASSERT_EQ(code, 0);
    const HlsColor hls{0, 32768, 0};
    const auto convert8 = host.Utils().HlsToRgb8;
    EXPECT_DEATH(
        {
            const SimHost::CurrentScope none(nullptr);
            Pixel8 p{};
            (void)convert8(host.Effect(), &hls, &p);
        },
        "no current SimHost");
    EXPECT_DEATH(
        {
            const SimHost::CurrentScope none(nullptr);
            Pixel16 p{};
            (void)color16->HlsToRgb16(host.Effect(), &hls, &p);
        },
        "no current SimHost");
    EXPECT_EQ(host.In().suites->ReleaseSuite(kColor16SuiteName, kColor16SuiteVersion), 0);
}
#endif

// Locks are counted per handle: a handle left locked, or disposed of while locked, is reported.
TEST(SimHostTest, LocksMustBalanceBeforeAHandleGoes) {
    SimHost host;
    UtilityCallbacks& u = host.Utils();
    const HostHandle a = u.NewHandle(4);
    const HostHandle b = u.NewHandle(4);
    ASSERT_NE(u.LockHandle(a), nullptr);
    ASSERT_NE(u.LockHandle(a), nullptr);
    EXPECT_EQ(host.Handles().Locks(a), 2);
    u.UnlockHandle(a);
    EXPECT_EQ(host.Handles().LockedLive(), 1u);
    u.UnlockHandle(a);
    EXPECT_EQ(host.Handles().LockedLive(), 0u);
    ASSERT_NE(u.LockHandle(b), nullptr);
    u.DisposeHandle(b);
    u.DisposeHandle(a);
    std::string why;
    EXPECT_FALSE(host.Clean(&why));
    EXPECT_EQ(why, "1 handle(s) disposed of while locked");
}

// The layer is alpha and zero colour in every pixel, the output zero, and the bytes a row
// may have beyond its pixels stay zero, in every layout and at both depths.
TEST(SimHostTest, FrameImagesHoldTheLayerAlphaAndAClearedOutput) {
    const struct {
        const char* name;
        WorldLayout layout;
    } kLayouts[] = {{"packed", {0, false}}, {"padded", {12, false}}, {"bottom up", {4, true}}};
    for (const auto& l : kLayouts) {
        for (const bool deep : {false, true}) {
            SCOPED_TRACE(std::string(l.name) + (deep ? ", 16 bits" : ", 8 bits"));
            SimHost host;
            Images(host).frame_worlds.SetLayout(l.layout);
            const std::uint32_t alpha = deep ? 30000 : 200;
            ASSERT_EQ(MakeFrameImages(host, 5, 3, deep, alpha), 0);
            const World& layer = host.Param(0).u.layer;
            const World& output = host.Output();
            // A row as it should be: alpha-only pixels, then zero padding.
            std::vector<unsigned char> want(
                static_cast<std::size_t>(5 * PixelBytes(layer) + l.layout.row_padding), 0);
            for (std::size_t x = 0; x < 5; ++x) {
                if (deep) {
                    const Pixel16 p{static_cast<std::uint16_t>(alpha), 0, 0, 0};
                    std::memcpy(want.data() + x * sizeof p, &p, sizeof p);
                } else {
                    const Pixel8 p{static_cast<std::uint8_t>(alpha), 0, 0, 0};
                    std::memcpy(want.data() + x * sizeof p, &p, sizeof p);
                }
            }
            const std::vector<unsigned char> zero(want.size(), 0);
            for (std::int32_t y = 0; y < 3; ++y) {
                SCOPED_TRACE("row " + std::to_string(y));
                EXPECT_EQ(std::memcmp(PixelOf<Pixel8>(layer, 0, y), want.data(), want.size()), 0);
                EXPECT_EQ(std::memcmp(PixelOf<Pixel8>(output, 0, y), zero.data(), zero.size()), 0);
            }
            DisposeFrameImages(host);
        }
    }
}

}  // namespace
}  // namespace zv::sim
