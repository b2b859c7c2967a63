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
// The hot loop holds only what every step changes: each stream's iterate, in registers (Hot),
// and the step count; a stream's constant is read from memory by the update, everything else
// is touched only when a lane fails and at the looks. Two streams' tests are one branch, and
// where no lane failed for a while the tests are left out of whole blocks of steps and made
// good after them (Loop).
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

// Isa: V (kWidth doubles), M (kWidth 64-bit integers), kWidth, kVectors (even), kUntested and
// kUntestedHigher (whether blocks may run untested, see Loop, for z^2 and for the higher
// powers), kPairedTests (whether two streams' updates are made before their one test, see
// StepPair, which needs the registers for both), kLookEvery (steps between cycle looks, a power
// of 2 and at least 2: the narrower the vectors, the more a look costs a lane),
// static bool AllZero(M), static bool AllPassed(V r2, V four) (every lane's r2 < four, false
// for NaN), static bool BothPassed(V r2a, V r2b, V four) (the same of two vectors: the one test
// of a step of two streams, in as few instructions as the set allows), static V Max(V a, V b)
// (each lane's larger value, b where either is NaN, as the SSE and AVX max instructions give
// it), static V Load(const double*) (unaligned) and static V Sqrt(V).
template <typename Isa, typename P>
class Group {
public:
    using V = typename Isa::V;
    using M = typename Isa::M;
    static constexpr int kW = Isa::kWidth;
    static constexpr bool kKnowsInside = std::is_same_v<P, equations::Pow2>;
    static constexpr int kU = Isa::kVectors;  // streams, tested in pairs
    static_assert(kU % 2 == 0);
    static constexpr std::int64_t kLookEvery = Isa::kLookEvery;  // steps between cycle looks
    static constexpr std::int64_t kFirstKeep = 32;  // age of the first kept iterate after z0
    static constexpr std::int64_t kInsideCheckAge = 16;
    // The start of an idle stream: far enough ahead that its age is never positive.
    static constexpr std::int64_t kIdle = std::numeric_limits<std::int64_t>::max() / 2;

    static void Run(const BatchSamples& s, std::size_t n, std::uint32_t limit,
                    std::uint32_t* counts) {
        Group g(s, n, limit, counts);
        g.Loop(std::make_integer_sequence<int, kU>{});
    }

private:
    // What a stream's step reads but does not change (its constant, a memory operand of the
    // update) and what only a failure or a look touches. The iterates themselves live in Hot.
    struct Stream {
        V cr, ci;
        V kept_x, kept_y;
        V prev_x, prev_y;         // the iterate at the previous look (a block's start), or z0
        M alive;                  // the lanes without a count
        M counts;                 // the lanes' counts, as they are found
        M from_zero;              // the lanes whose z0 is 0
        bool checked;             // whether the known-inside test was made
        std::int64_t start;       // the group's step count when the chunk was taken
        std::int64_t next_keep;   // age at which the kept iterate is renewed
        std::int64_t next_event;  // the step of the next look that must do more than compare
        std::size_t first;        // index of the chunk's first sample
        int lanes;                // samples in the chunk; 0: the stream is idle
    };

    // The iterates, the only state every step changes, kept apart from the streams so that they
    // live in registers: their address never leaves the loop.
    struct Hot {
        V x[kU], y[kU];
    };

    Group(const BatchSamples& s, std::size_t n, std::uint32_t limit, std::uint32_t* counts)
        : s_(s), n_(n), counts_(counts), lp1_(static_cast<std::int64_t>(limit) + 1) {}

    static M Bits(V v) { return __builtin_bit_cast(M, v); }
    static V Doubles(M m) { return __builtin_bit_cast(V, m); }

    // Loads the next chunk into stream u at step `steps`, or makes the stream idle; true when
    // every stream is idle, the batch done. Inline in the loop: a call there would spill every
    // vector register.
    template <int u>
    [[gnu::always_inline]] bool Take(Hot& h, Stream* streams, std::int64_t steps) {
        Stream& st = streams[u];
        if (st.lanes != 0) Flush(st, counts_);
        st.start = steps;
        st.next_keep = kFirstKeep;
        if (next_ >= n_) {
            st.start = kIdle;
            if (st.lanes != 0) --busy_;
            st.lanes = 0;
            st.alive = M{};
            st.next_event = kIdle;
            h.x[u] = h.y[u] = st.cr = st.ci = V{};
            return busy_ == 0;
        }
        if (st.lanes == 0) ++busy_;
        st.first = next_;
        const std::size_t left = n_ - next_;
        st.lanes = left < static_cast<std::size_t>(kW) ? static_cast<int>(left) : kW;
        next_ += static_cast<std::size_t>(st.lanes);
        // Made in locals: an element written at a variable index would put the hot iterates in
        // memory.
        V x;
        V y;
        if (st.lanes == kW) {
            x = Isa::Load(s_.z0_re + st.first);
            y = Isa::Load(s_.z0_im + st.first);
            st.cr = Isa::Load(s_.c_re + st.first);
            st.ci = Isa::Load(s_.c_im + st.first);
            st.alive = M{} - 1;
        } else {
            // A short last chunk: the missing lanes iterate zeros and never count.
            x = y = st.cr = st.ci = V{};
            st.alive = M{};
            for (int j = 0; j < st.lanes; ++j) {
                const std::size_t i = st.first + static_cast<std::size_t>(j);
                x[j] = s_.z0_re[i];
                y[j] = s_.z0_im[i];
                st.cr[j] = s_.c_re[i];
                st.ci[j] = s_.c_im[i];
                st.alive[j] = -1;
            }
        }
        h.x[u] = st.kept_x = st.prev_x = x;
        h.y[u] = st.kept_y = st.prev_y = y;
        st.from_zero = (x == 0.0) & (y == 0.0);
        st.checked = !kKnowsInside;
        st.next_event = NextEvent(st, lp1_);
        return false;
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

    // One update of every lane of stream u; the squared moduli it tests.
    template <int u>
    [[gnu::always_inline]] static V Update(Hot& h, const Stream* st) {
        V nx;
        V ny;
        const V r2 = P::Step(h.x[u], h.y[u], st[u].cr, st[u].ci, nx, ny);
        h.x[u] = nx;
        h.y[u] = ny;
        return r2;
    }

    // One update of streams 2p and 2p + 1; true when the batch is done. The common case is the
    // two updates and one test of all their lanes at once; a lane that fails gets its count at
    // once, the number of this update within its chunk.
    template <int p>
    [[gnu::always_inline]] bool StepPair(Hot& h, Stream* st, V four, std::int64_t steps) {
        constexpr int a = 2 * p;
        constexpr int b = 2 * p + 1;
        if constexpr (!Isa::kPairedTests) {
            return StepOne<a>(h, st, four, steps) || StepOne<b>(h, st, four, steps);
        }
        const V ra = Update<a>(h, st);
        const V rb = Update<b>(h, st);
        if (Isa::BothPassed(ra, rb, four)) [[likely]]
            return false;
        // r2 < four is false for NaN: escaped.
        if (!Isa::AllPassed(ra, four) && Settle<a>(h, st, ra < four, steps + 1)) return true;
        return !Isa::AllPassed(rb, four) && Settle<b>(h, st, rb < four, steps + 1);
    }

    // One update of stream u and its test, for lane sets with too few registers to hold two
    // streams' updates at once (kPairedTests false).
    template <int u>
    [[gnu::always_inline]] bool StepOne(Hot& h, Stream* st, V four, std::int64_t steps) {
        const V r2 = Update<u>(h, st);
        if (Isa::AllPassed(r2, four)) [[likely]]
            return false;
        return Settle<u>(h, st, r2 < four, steps + 1);
    }

    // The lanes of stream u that failed the test of update `steps`; true when the batch is done.
    template <int u>
    [[gnu::always_inline]] bool Settle(Hot& h, Stream* st, M passed, std::int64_t steps) {
        Stream& s = st[u];
        ++settled_;
        const M failed = s.alive & ~passed;
        s.alive = Failed(s, s.alive, passed, steps);
        if (Isa::AllZero(s.alive)) return Take<u>(h, st, steps);
        // A lane with its count iterates zeros, which pass, so that the test needs no mask of
        // the lanes alive.
        h.x[u] = Doubles(Bits(h.x[u]) & ~failed);
        h.y[u] = Doubles(Bits(h.y[u]) & ~failed);
        s.cr = Doubles(Bits(s.cr) & ~failed);
        s.ci = Doubles(Bits(s.ci) & ~failed);
        return false;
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

    // The first step at which a look at the stream must do more than compare and keep the
    // iterate: the known-inside test, a renewal of the kept iterate, the limit. An idle stream's
    // lies in the future too.
    static std::int64_t NextEvent(const Stream& s, std::int64_t lp1) {
        std::int64_t age = s.next_keep < lp1 ? s.next_keep : lp1;
        if (!s.checked && kInsideCheckAge < age) age = kInsideCheckAge;
        return s.start + age;
    }

    // Whether a lane alive in `alive` has the iterate (x, y) bit for bit equal to (ax, ay) or to
    // (bx, by). A lane set may have a shorter form.
    static bool AnyRepeat(V x, V y, V ax, V ay, V bx, V by, M alive) {
        if constexpr (requires { Isa::AnyRepeat(x, y, ax, ay, bx, by, alive); }) {
            return Isa::AnyRepeat(x, y, ax, ay, bx, by, alive);
        } else {
            const M xb = Bits(x);
            const M yb = Bits(y);
            return !Isa::AllZero(alive & (((xb == Bits(ax)) & (yb == Bits(ay))) |
                                          ((xb == Bits(bx)) & (yb == Bits(by)))));
        }
    }

    // Stream u at a look, every kLookEvery steps. Commonly no lane is back at an earlier iterate
    // and no event is due: the look only keeps the iterate. True when the batch is done.
    template <int u>
    [[gnu::always_inline]] bool Look(Hot& h, Stream* st, std::int64_t steps) {
        Stream& s = st[u];
        if (steps < s.next_event && !AnyRepeat(h.x[u], h.y[u], s.kept_x, s.kept_y, s.prev_x,
                                               s.prev_y, s.alive)) [[likely]] {
            s.prev_x = h.x[u];
            s.prev_y = h.y[u];
            return false;
        }
        const bool done = LookClosely<u>(h, st, steps);
        st[u].next_event = NextEvent(st[u], lp1_);
        return done;
    }

    // The whole look: lanes back at an iterate they had before (at the previous look or at the
    // kept age) never escape, nor do lanes alive at L + 1 updates. True when the batch is done.
    template <int u>
    [[gnu::always_inline]] bool LookClosely(Hot& h, Stream* st, std::int64_t steps) {
        Stream& s = st[u];
        const std::int64_t age = steps - s.start;
        // A chunk taken on this very step still holds the iterate it keeps; an idle stream's
        // start lies in the future.
        if (age <= 0) return false;
        const M x = Bits(h.x[u]);
        const M y = Bits(h.y[u]);
        M cycle = s.alive & (((x == Bits(s.kept_x)) & (y == Bits(s.kept_y))) |
                             ((x == Bits(s.prev_x)) & (y == Bits(s.prev_y))));
        if constexpr (kKnowsInside) {
            if (!s.checked && age >= kInsideCheckAge) {
                s.checked = true;
                const M known =
                    s.alive & s.from_zero & KnownInsideLanes<V, M>(s.cr, s.ci, &Isa::Sqrt);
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
            Hand(s, limit ? s.alive : cycle, lp1_);
            s.alive &= ~cycle;
            if (limit || Isa::AllZero(s.alive)) return Take<u>(h, st, steps);
        }
        return false;
    }

    // The group's steps, in blocks of kLookEvery updates of every stream, each followed by a
    // look at each stream. A block is made in one of two ways, with the same results:
    // - tested: every update is followed by its escape test, and a lane that fails is settled
    //   at once (StepPair);
    // - untested: the updates run without a test, each stream keeping the largest squared
    //   modulus of the block (Untested). If that is below 4 in every lane, no test of the
    //   block would have failed; otherwise every stream goes back to the iterate it had at the
    //   block's start (its prev_x, prev_y: the block starts at a look) and the block is made
    //   again, tested. The updates are the same and in the same order, so are their bits.
    // An untested block saves the tests' instructions, and a failed one costs a block, so a
    // block is untested only after kQuietBlocks blocks in which no lane failed: samples that
    // escape early and often get tested blocks, long orbits untested ones. The step count
    // stays in a register; a stream's state other than its iterate is touched only when a lane
    // fails and at the looks.
    static constexpr int kQuietBlocks = 1;
    static constexpr bool kUntested = Isa::kUntested && (kKnowsInside || Isa::kUntestedHigher);

    template <int... u>
    void Loop(std::integer_sequence<int, u...> streams) {
        Stream st[kU];
        Hot h;
        // Zeroing the whole streams would cost a string store per call; what a first Flush reads
        // is set, to the compiler's satisfaction.
        for (Stream& s : st) {
            s.lanes = 0;
            s.first = 0;
            s.counts = M{};
        }
        (Take<u>(h, st, 0), ...);
        if (busy_ == 0) return;
        const V four = V{} + 4.0;
        std::int64_t steps = 0;
        int quiet = 0;  // blocks in a row in which no lane failed, up to kQuietBlocks
        for (;;) {
            const std::int64_t settled = settled_;
            if (kUntested && quiet >= kQuietBlocks && Untested(h, st, four, streams)) {
                steps += kLookEvery;
            } else {
                for (int k = 0; k < kLookEvery; ++k) {
                    if (StepPairs(h, st, four, steps, std::make_integer_sequence<int, kU / 2>{})) {
                        return;
                    }
                    ++steps;
                }
            }
            if (settled_ != settled) {
                quiet = 0;
            } else if (quiet < kQuietBlocks) {
                ++quiet;
            }
            if ((Look<u>(h, st, steps) || ...)) return;
        }
    }

    template <int... p>
    [[gnu::always_inline]] bool StepPairs(Hot& h, Stream* st, V four, std::int64_t steps,
                                          std::integer_sequence<int, p...>) {
        return (StepPair<p>(h, st, four, steps) || ...);
    }

    // An untested block of every stream; true when no test in it would have failed, else the
    // streams are back at the block's start (nothing but the iterates changes in an untested
    // block, so the tested one starts from what this one did). The largest squared modulus is
    // below 4 exactly when every one of the block's is: a NaN stays NaN in every later update
    // (the squared modulus is NaN only when x or y is, and both parts of the next iterate are
    // then NaN), and Max passes a NaN in its second operand on, so the last one makes the
    // result NaN.
    template <int... u>
    [[gnu::always_inline]] bool Untested(Hot& h, Stream* st, V four,
                                         std::integer_sequence<int, u...>) {
        static_assert(kLookEvery >= 2);
        V top[kU];
        ((top[u] = Update<u>(h, st)), ...);
        for (int k = 1; k < kLookEvery; ++k) ((top[u] = Isa::Max(top[u], Update<u>(h, st))), ...);
        if (AllPairsPassed(top, four, std::make_integer_sequence<int, kU / 2>{})) [[likely]] {
            return true;
        }
        ((h.x[u] = st[u].prev_x), ...);
        ((h.y[u] = st[u].prev_y), ...);
        return false;
    }

    template <int... p>
    [[gnu::always_inline]] static bool AllPairsPassed(const V* top, V four,
                                                      std::integer_sequence<int, p...>) {
        return (Isa::BothPassed(top[2 * p], top[2 * p + 1], four) && ...);
    }

    const BatchSamples& s_;
    const std::size_t n_;
    std::uint32_t* const counts_;
    const std::int64_t lp1_;
    std::size_t next_ = 0;
    int busy_ = 0;
    std::int64_t settled_ = 0;  // failures settled so far
};

// The batch kernels of one instruction set, by equation row.
template <typename Isa, typename... Pows>
struct Table {
    using Kernel = void (*)(const BatchSamples&, std::size_t, std::uint32_t, std::uint32_t*);
    static constexpr Kernel kKernels[sizeof...(Pows)] = {&Group<Isa, Pows>::Run...};
};

}  // namespace zv::lanes
