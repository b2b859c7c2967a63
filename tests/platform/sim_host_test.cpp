// The simulated host's own services: loading, string-cache reading and token expansion,
// handles, suites and fault injection. Expected values come from the host's contract.
#include "host/sim_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/host_errors.h"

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

}  // namespace
}  // namespace zv::sim
