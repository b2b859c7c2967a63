// Frames of the view in the session or in bands on the view's workers.
#include "view/view_frames.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "jobs/band_plan.h"
#include "jobs/render_job.h"
#include "session/param_values.h"
#include "session/pass_neighbours.h"

namespace zv::tools {
namespace {

// The steady clock is used because a change of the wall clock must not bend a measured time; the
// result keeps fractions of a millisecond.
double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

}  // namespace

// Everything is kept by reference, the render options included, so all four arguments must outlive
// this object.
ViewFrames::ViewFrames(RenderSession& session, std::mutex& module,
                       const std::atomic<std::uint64_t>& version, const RenderOptions& o)
    : session_(session), module_(module), version_(version), o_(o) {}

// Stop waits for a frame still on the workers; its result is dropped, since a destructor has
// nobody to report to.
ViewFrames::~ViewFrames() { (void)Stop(); }

bool ViewFrames::Start(int jobs, const std::vector<std::string>& args, const std::string& program,
                       std::string* error) {
    // Stays 1 until the crew runs, so after a failed start Render still works in the session.
    jobs_ = 1;
    if (jobs <= 1) return true;
    // One slot as large as the largest frame asked for (full resolution, 16 bits): each band's
    // rows go where they lie in the frame. Pages are made only where workers write.
    const Rational full{1, 1};
    // A downsample ratio above 1 enlarges the frame beyond full resolution, and then it sets the
    // size of the slot.
    const Rational largest =
        static_cast<double>(o_.downsample.num) / o_.downsample.den > 1 ? o_.downsample : full;
    // 8 bytes a pixel are four channels of 16 bits: sides of 1920 and 1080 take 16,588,800 bytes.
    const std::size_t bytes = static_cast<std::size_t>(DownsampledSide(o_.width, largest)) *
                              static_cast<std::size_t>(DownsampledSide(o_.height, largest)) * 8;
    if (!crew_.Start(jobs, args, program, 1, bytes, error)) return false;
    jobs_ = jobs;
    return true;
}

bool ViewFrames::Stop(std::string* error) {
    const std::lock_guard<std::mutex> lock(crew_lock_);
    return crew_.Stop(error);
}

std::vector<int> ViewFrames::WorkerPids() const { return crew_.Pids(); }

// Both conditions must hold. With ticket 4 and version 7, a fifth wish alone drops nothing while
// the version is still 7, because the frame being made still shows the right values; once the
// version is 8 it is stale.
bool ViewFrames::Outdated(std::uint64_t ticket, std::uint64_t version) const {
    return wishes_.load() > ticket && version_.load() != version;
}

FrameResult ViewFrames::Render(const FrameWish& wish, Frame* frame, std::string* error) {
    // Tickets of view frames start at 1. Other pictures get 0, which is never compared, since
    // RenderInBands looks at wish.view first.
    const std::uint64_t ticket = wish.view ? ++wishes_ : 0;
    if (jobs_ <= 1) return RenderHere(wish, frame, error);
    return RenderInBands(wish, ticket, frame, error);
}

// The values are the session's, changed for the frame and put back after it, all under the
// module's lock: no event sees them changed.
FrameResult ViewFrames::RenderHere(const FrameWish& wish, Frame* frame, std::string* error) {
    // Taken before the lock, so render_ms includes the wait for the module.
    const auto start = std::chrono::steady_clock::now();
    const std::lock_guard<std::mutex> lock(module_);
    std::vector<ParamBits> kept;
    if (wish.adjust) {
        kept = session_.Values();
        std::vector<ParamBits> values = kept;
        wish.adjust(&values);
        if (!session_.SetValues(values, error)) return FrameResult::Failed;
    }
    const bool rendered =
        session_.SetFrameGeometry(wish.downsample, wish.deep, error) && session_.Render(error);
    // A separate string, so that putting the values back cannot overwrite the reason a render
    // failed.
    std::string ignored;
    if (wish.adjust) (void)session_.SetValues(kept, &ignored);
    if (!rendered) return FrameResult::Failed;
    frame->image = session_.CopyOutput();
    frame->passes = session_.PassCount();
    // Read while the lock is still held, so it belongs to the values just rendered; adjust does
    // not count as a change.
    frame->version = version_.load();
    frame->render_ms = MsSince(start);
    return FrameResult::Made;
}

FrameResult ViewFrames::RenderInBands(const FrameWish& wish, std::uint64_t ticket, Frame* frame,
                                      std::string* error) {
    // Taken before the module lock and held to the end: the frames share one slot. A frame that
    // waited here reads its values afterwards and so shows the newest ones.
    const std::lock_guard<std::mutex> crew_lock(crew_lock_);
    const auto start = std::chrono::steady_clock::now();
    std::vector<ParamBits> values;
    {
        // Held only for the copy, so events can change the session while the workers render.
        // Values and version must be read together, or Outdated would compare against the wrong
        // state.
        const std::lock_guard<std::mutex> lock(module_);
        values = session_.Values();
        frame->version = version_.load();
    }
    const bool view = wish.view;
    const std::uint64_t version = frame->version;
    const auto outdated = [&] { return view && Outdated(ticket, version); };
    if (outdated()) return FrameResult::Superseded;
    // Changes only the copy, so unlike in RenderHere nothing has to be put back.
    if (wish.adjust) wish.adjust(&values);

    ArgbImage& image = frame->image;
    image.width = DownsampledSide(o_.width, wish.downsample);
    image.height = DownsampledSide(o_.height, wish.downsample);
    image.deep = wish.deep;
    const std::size_t row_bytes = static_cast<std::size_t>(image.width) * (wish.deep ? 8 : 4);
    image.bytes.resize(row_bytes * static_cast<std::size_t>(image.height));
    // Depends on the adjusted values, so it has to come after adjust.
    const std::int32_t margin = NeighbourRows(values, o_.high_quality);
    // Band b covers the rows from tops[b] up to but not including tops[b + 1], so there is one
    // entry more than there are bands.
    const std::vector<std::int32_t> tops = BalancedBandTops(image.height, jobs_);
    const auto top_of = [&](std::int64_t band) { return tops[static_cast<std::size_t>(band)]; };

    std::int64_t done = 0;
    PoolCallbacks cb;
    cb.header_bytes = kRenderHeaderBytes;
    cb.request = [&](std::int64_t band, int) {
        RenderRequest r;
        r.values = values;
        r.downsample = wish.downsample;
        r.deep = wish.deep;
        r.form = ResultForm::ArgbRows;
        // The worker renders the margin rows as well, but the offset below and the size checked in
        // cb.done count the band's own rows only.
        SetBand(&r, BandWithMargin(top_of(band), top_of(band + 1), image.height, margin));
        // The offset is where the band starts in the whole frame: at 800 bytes a row, a band from
        // row 30 goes to byte 24000.
        return RenderJob(
            r, 0, static_cast<std::int64_t>(static_cast<std::size_t>(top_of(band)) * row_bytes));
    };
    cb.describe = [&](std::int64_t band) {
        return "rows " + std::to_string(top_of(band)) + " to " +
               std::to_string(top_of(band + 1) - 1);
    };
    cb.dropped = outdated;
    cb.done = [&](std::int64_t band, PoolResult&& result, std::string* why) {
        const std::size_t size =
            static_cast<std::size_t>(top_of(band + 1) - top_of(band)) * row_bytes;
        // Checked before the copy, because memcpy below trusts both the size and the place in the
        // image.
        const RenderNumbers numbers = RenderNumbersOf(result);
        if (numbers.width != image.width || numbers.height != image.height ||
            result.Size() != size) {
            *why = cb.describe(band) + ": a worker sent rows of another size";
            return false;
        }
        std::memcpy(image.bytes.data() + static_cast<std::size_t>(top_of(band)) * row_bytes,
                    result.Data(), size);
        frame->passes = static_cast<std::size_t>(numbers.passes);
        ++done;
        return true;
    };
    const auto bands = static_cast<std::int64_t>(tops.size() - 1);
    if (!crew_.Run(bands, cb, error)) return FrameResult::Failed;
    // Run succeeded but bands are missing, so they were dropped as outdated; the image has gaps
    // and must not be shown.
    if (done < bands) return FrameResult::Superseded;
    frame->render_ms = MsSince(start);
    return FrameResult::Made;
}

}  // namespace zv::tools
