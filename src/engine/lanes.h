// The skeleton of the SIMD kernels. Included by one translation unit per instruction set, each
// with its own vector width: a vector width must belong to exactly one of them, so that no
// template entity compiled for one set is shared with another.
//
// A group of kVectors streams, each a vector of kWidth lanes, takes the samples in chunks of
// kWidth neighbours (neighbouring pixels tend to escape together). Every lane runs the plain
// loop's update and escape test. The update that starts from a failing iterate gives that
// lane's count at once (its number within the chunk, at most L + 1) and the lane iterates
// zeros from then on, which always pass (as does a lane that closed a cycle and keeps going
// round it): the per-step test needs no mask of the lanes alive.
// A stream loads the next chunk when every lane has its count, or at the first look after the
// chunk has made L + 1 updates (the lanes left get L + 1; one that fails in between would
// have been stopped at L + 1 by the plain loop, so it counts L + 1 too).
//
// Cycles: every kLookEvery steps each lane compares its current iterate bit for bit with the
// one it had at the previous look (periods dividing kLookEvery, the common case, are found one
// look after the orbit settles) and with one kept at growing ages (Brent's scheme, for every
// other period). A repeat is a cycle of iterates that all passed the test, so the lane never
// escapes and gets L + 1 at once. Looking only now and then delays a detection and never makes
// one up.
//
// Known inside (z^2 only): a chunk whose lanes are still alive at kInsideCheckAge updates has
// them tested once against the regions where the orbit of 0 is known never to escape
// (engine/known_inside.h); those lanes get L + 1 at that look. Lanes that escape sooner, as
// most do, never pay for the test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

#include "engine/equations.h"
#include "engine/iterate_simd.h"
#include "engine/known_inside_lanes.h"

namespace zv::lanes {

// Isa: V (kWidth doubles), M (kWidth 64-bit integers), kWidth, kVectors, kLookEvery (steps
// between cycle looks, a power of 2: the narrower the vectors, the more a look costs a lane),
// static bool AllZero(M), static bool AllSet(M), static unsigned MoveMask(M) (bit j for lane
// j), static V Load(const double*) (unaligned) and static V Sqrt(V).
template <typename Isa, typename P>
class Group {
public:
    using V = typename Isa::V;
    using M = typename Isa::M;
    static constexpr int kW = Isa::kWidth;
    static constexpr int kU = Isa::kVectors;
    static constexpr std::int64_t kLookEvery = Isa::kLookEvery;  // steps between cycle looks
    static constexpr std::int64_t kFirstKeep = 32;  // age of the first kept iterate after z0
    static constexpr bool kKnowsInside = std::is_same_v<P, equations::Pow2>;
    static constexpr std::int64_t kInsideCheckAge = 16;
    // The start of an idle stream: far enough ahead that its age is never positive.
    static constexpr std::int64_t kIdle = std::numeric_limits<std::int64_t>::max() / 2;

    static void Run(const BatchSamples& s, std::size_t n, std::uint32_t limit,
                    std::uint32_t* counts) {
        Group g(s, n, limit, counts);
        g.Loop(std::make_integer_sequence<int, kU>{});
    }

private:
    struct Stream {
        V x, y;
        M alive;
        V cr, ci, kept_x, kept_y;
        V prev_x, prev_y;        // the iterate at the previous look, or z0
        M counts;                // the lanes' counts, as they are found
        M from_zero;             // the lanes whose z0 is 0
        bool checked;            // whether the known-inside test was made
        std::int64_t start;      // the group's step count when the chunk was taken
        std::int64_t next_keep;  // age at which the kept iterate is renewed
        std::size_t first;       // index of the chunk's first sample
        int lanes;               // samples in the chunk; 0: the stream is idle
    };

    Group(const BatchSamples& s, std::size_t n, std::uint32_t limit, std::uint32_t* counts)
        : s_(s), n_(n), counts_(counts), lp1_(static_cast<std::int64_t>(limit) + 1) {}

    static M Bits(V v) { return __builtin_bit_cast(M, v); }
    static V Doubles(M m) { return __builtin_bit_cast(V, m); }

    // Loads the next chunk into `st` at step `steps`, or makes the stream idle. Inline in the
    // loop: a call there would spill every vector register.
    [[gnu::always_inline]] void Take(Stream& st, std::int64_t steps) {
        if (st.lanes != 0) Flush(st, counts_);
        st.start = steps;
        st.next_keep = kFirstKeep;
        if (next_ >= n_) {
            st.start = kIdle;
            if (st.lanes != 0) --busy_;
            st.lanes = 0;
            st.alive = M{};
            st.x = st.y = st.cr = st.ci = V{};
            return;
        }
        if (st.lanes == 0) ++busy_;
        st.first = next_;
        const std::size_t left = n_ - next_;
        st.lanes = left < static_cast<std::size_t>(kW) ? static_cast<int>(left) : kW;
        next_ += static_cast<std::size_t>(st.lanes);
        if (st.lanes == kW) {
            st.x = Isa::Load(s_.z0_re + st.first);
            st.y = Isa::Load(s_.z0_im + st.first);
            st.cr = Isa::Load(s_.c_re + st.first);
            st.ci = Isa::Load(s_.c_im + st.first);
            st.alive = M{} - 1;
        } else {
            // A short last chunk: the missing lanes iterate zeros and never count.
            st.x = st.y = st.cr = st.ci = V{};
            st.alive = M{};
            for (int j = 0; j < st.lanes; ++j) {
                const std::size_t i = st.first + static_cast<std::size_t>(j);
                st.x[j] = s_.z0_re[i];
                st.y[j] = s_.z0_im[i];
                st.cr[j] = s_.c_re[i];
                st.ci[j] = s_.c_im[i];
                st.alive[j] = -1;
            }
        }
        st.kept_x = st.prev_x = st.x;
        st.kept_y = st.prev_y = st.y;
        st.from_zero = (st.x == 0.0) & (st.y == 0.0);
        st.checked = !kKnowsInside;
    }

    // Lanes still alive made L + 1 updates, or closed a cycle: they never escape.
    static void Hand(Stream& st, M lanes, std::int64_t lp1) {
        st.counts = (st.counts & ~lanes) | ((M{} + lp1) & lanes);
    }

    // The counts of a finished chunk, every lane of which has one.
    static void Flush(const Stream& st, std::uint32_t* counts) {
        std::uint32_t* out = counts + st.first;
        if (st.lanes == kW) {
            for (int j = 0; j < kW; ++j) out[j] = static_cast<std::uint32_t>(st.counts[j]);
        } else {
            for (int j = 0; j < st.lanes; ++j) out[j] = static_cast<std::uint32_t>(st.counts[j]);
        }
    }

    // The state that every step touches, kept apart from the streams so that it can live in
    // registers: its address never leaves the loop.
    struct Hot {
        V x[kU], y[kU];
        M alive[kU];
    };

    template <int u>
    [[gnu::always_inline]] static void Fetch(Hot& h, const Stream* st) {
        h.x[u] = st[u].x;
        h.y[u] = st[u].y;
        h.alive[u] = st[u].alive;
    }

    template <int u>
    [[gnu::always_inline]] static void Stash(const Hot& h, Stream* st) {
        st[u].x = h.x[u];
        st[u].y = h.y[u];
        st[u].alive = h.alive[u];
    }

    // One update of every lane of stream u. A lane that fails the test gets its count at once:
    // the number of this update within its chunk.
    template <int u>
    [[gnu::always_inline]] void StepOne(Hot& h, Stream* st, V four, std::int64_t steps) {
        V nx;
        V ny;
        const V r2 = P::Step(h.x[u], h.y[u], st[u].cr, st[u].ci, nx, ny);
        h.x[u] = nx;
        h.y[u] = ny;
        const M passed = r2 < four;  // false for NaN: escaped
        if (!Isa::AllSet(passed)) [[unlikely]] {
            const M failed = h.alive[u] & ~passed;
            h.alive[u] = Failed(st[u], h.alive[u], passed, steps + 1);
            if (Isa::AllZero(h.alive[u])) {
                Stash<u>(h, st);
                Take(st[u], steps + 1);
                Fetch<u>(h, st);
            } else {
                // A lane with its count iterates zeros, which pass, so that the test needs no
                // mask of the lanes alive.
                h.x[u] = Doubles(Bits(h.x[u]) & ~failed);
                h.y[u] = Doubles(Bits(h.y[u]) & ~failed);
                st[u].cr = Doubles(Bits(st[u].cr) & ~failed);
                st[u].ci = Doubles(Bits(st[u].ci) & ~failed);
            }
        }
    }

    // Counts of the lanes alive before this update that failed its test; the lanes still alive.
    // A chunk is stopped at its limit only at the next look: a lane that fails after L + 1
    // updates counts L + 1, as the plain loop would have stopped there.
    [[gnu::always_inline]] M Failed(Stream& st, M alive, M passed, std::int64_t steps) {
        const std::int64_t age = steps - st.start;
        const M failed = alive & ~passed;
        st.counts = (st.counts & ~failed) | ((M{} + (age < lp1_ ? age : lp1_)) & failed);
        return alive & passed;
    }

    // Stream u at a look, every kLookEvery steps: lanes back at an iterate they had before (at
    // the previous look or at the kept age) never escape, nor do lanes alive at L + 1 updates.
    template <int u>
    [[gnu::always_inline]] void Look(Hot& h, Stream* st, std::int64_t steps) {
        Stream& s = st[u];
        const std::int64_t age = steps - s.start;
        // A chunk taken on this very step still holds the iterate it keeps; an idle stream's
        // start lies in the future.
        if (age <= 0) return;
        const M x = Bits(h.x[u]);
        const M y = Bits(h.y[u]);
        M cycle = h.alive[u] & (((x == Bits(s.kept_x)) & (y == Bits(s.kept_y))) |
                                ((x == Bits(s.prev_x)) & (y == Bits(s.prev_y))));
        if constexpr (kKnowsInside) {
            if (!s.checked && age >= kInsideCheckAge) {
                s.checked = true;
                const M known =
                    h.alive[u] & s.from_zero & KnownInsideLanes<V, M>(s.cr, s.ci, &Isa::Sqrt);
                cycle |= known;
                // They iterate zeros from now on, like lanes with their count.
                h.x[u] = Doubles(Bits(h.x[u]) & ~known);
                h.y[u] = Doubles(Bits(h.y[u]) & ~known);
                s.cr = Doubles(Bits(s.cr) & ~known);
                s.ci = Doubles(Bits(s.ci) & ~known);
            }
        }
        s.prev_x = h.x[u];
        s.prev_y = h.y[u];
        if (age >= s.next_keep) {
            s.kept_x = h.x[u];
            s.kept_y = h.y[u];
            s.next_keep *= 2;
        }
        if (!Isa::AllZero(cycle) || age >= lp1_) [[unlikely]] {
            const bool limit = age >= lp1_;
            Hand(s, limit ? h.alive[u] : cycle, lp1_);
            h.alive[u] &= ~cycle;
            if (limit || Isa::AllZero(h.alive[u])) {
                Stash<u>(h, st);
                Take(s, steps);
                Fetch<u>(h, st);
            }
        }
    }

    template <int... u>
    void Loop(std::integer_sequence<int, u...>) {
        Stream st[kU];
        for (Stream& s : st) {
            s.lanes = 0;  // zeroing the whole streams costs a string store per call
            Take(s, 0);
        }
        Hot h;
        (Fetch<u>(h, st), ...);
        const V four = V{} + 4.0;
        std::int64_t steps = 0;
        for (;;) {
            for (int k = 0; k < kLookEvery; ++k) {
                (StepOne<u>(h, st, four, steps), ...);
                ++steps;
                if (busy_ == 0) return;
            }
            (Look<u>(h, st, steps), ...);
        }
    }

    const BatchSamples& s_;
    const std::size_t n_;
    std::uint32_t* const counts_;
    const std::int64_t lp1_;
    std::size_t next_ = 0;
    int busy_ = 0;
};

// The batch kernels of one instruction set, by equation row.
template <typename Isa, typename... Pows>
struct Table {
    using Kernel = void (*)(const BatchSamples&, std::size_t, std::uint32_t, std::uint32_t*);
    static constexpr Kernel kKernels[sizeof...(Pows)] = {&Group<Isa, Pows>::Run...};
};

}  // namespace zv::lanes
