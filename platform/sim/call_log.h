// The ordered log of the calls the module makes into the simulated host: one entry per call, in
// the order the calls were made, with what each was about (the suite's name and version, the
// handle, the image record, the string entry, the text copied, the path point, a fill's
// rectangle and colour). Tests read it as
// a sequence to prove order, which counts cannot. Off until a test starts it, and then each
// callback pays one test of a flag; the calls a frame makes for every sample (colour
// conversions and the math functions) are logged only when asked for as well, since a frame
// makes millions of them. Knows nothing of what the calls do.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/types.h"
#include "sim/fault_injector.h"

namespace zv::sim {

struct LoggedCall {
    static constexpr std::int64_t kNoNumber = std::numeric_limits<std::int64_t>::min();

    HostCall kind;
    // The object the call is about: the handle, the image record (the destination of a pixel
    // iteration), the cache variable, the drawing object; null where there is none.
    const void* subject = nullptr;
    const void* source = nullptr;     // the source image of a pixel iteration
    std::string text;                 // suite name, text copied, format handed to sprintf
    std::int64_t number = kNoNumber;  // suite version, string entry, handle size, parameter
    float x = 0, y = 0;               // the point of a path call
    // What a fill was given, as given; none where the pointer was null.
    std::optional<Rect> rect;
    std::optional<FloatColor> colour;
};

class CallLog {
public:
    // Starts a new log; with samples, the per-sample calls are logged too.
    void Start(bool samples = false) {
        on_ = true;
        samples_ = samples;
        calls_.clear();
        if (listener_) listener_();
    }
    void Stop() {
        on_ = false;
        samples_ = false;
        if (listener_) listener_();
    }
    // Called after every Start and Stop, so that the owner can keep whether the per-sample
    // calls are logged where its hottest path asks. One listener.
    void OnStartAndStop(std::function<void()> listener) { listener_ = std::move(listener); }
    void Clear() { calls_.clear(); }
    bool On() const { return on_; }
    bool Samples() const { return samples_; }

    // Logs a call while the log is on; NoteSample a per-sample call, only when asked for.
    void Note(HostCall kind, const void* subject = nullptr, std::string_view text = {},
              std::int64_t number = LoggedCall::kNoNumber) {
        if (on_) Add(kind, subject, text, number);
    }
    void NoteSample(HostCall kind) {
        if (samples_) Add(kind);
    }
    // Appends a call and returns its position, for what is known only once the call is done
    // (the handle NewHandle made). Callers test On() first.
    std::size_t Add(HostCall kind, const void* subject = nullptr, std::string_view text = {},
                    std::int64_t number = LoggedCall::kNoNumber);
    LoggedCall& At(std::size_t i) { return calls_[i]; }
    const std::vector<LoggedCall>& Calls() const { return calls_; }

private:
    bool on_ = false;
    bool samples_ = false;
    std::vector<LoggedCall> calls_;
    std::function<void()> listener_;
};

}  // namespace zv::sim
