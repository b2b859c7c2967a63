// The simulated host's colour conversion: HlsToRgb8 in the utility table and the
// "PF Color16 Suite" with HlsToRgb16, both through the one HLS conversion and its memo. Records
// every triple it was asked to convert while `record` is on, so tests can check what a palette
// handed over; a conversion nobody watches (no record, no logged samples, no planned fault) is
// the memo's look-up alone.
#pragma once

#include <vector>

#include "sim/hls_memo.h"
#include "host/types.h"

namespace zv::sim {

class SimHost;

// Whether anything watches a host's conversions: the two switches the conversion of every
// sample tests, side by side so that it tests them at once.
struct ColorWatches {
    bool record = false;  // off by default: a frame converts millions of triples
    // Whether the host's call log takes the per-sample calls or a fault is planned for a
    // conversion, kept by the colour services whenever either changes.
    bool logged_or_planned = false;
};
static_assert(sizeof(ColorWatches) == 2);

// The colour services' state in a host: host.Colors(). The current host's is one load away.
struct ColorState : ColorWatches {
    std::vector<HlsColor> triples;
    HlsMemo memo;
};

// Points the utility slot at the conversion and registers the suite; called by SimHost.
void InstallColorServices(SimHost& host);

// The state the conversions use from now on: the current host's, or null when no host is
// current. Called by SimHost whenever the current host changes.
void MakeColorsCurrent(ColorState* state);

}  // namespace zv::sim
