// The simulated host's colour conversion: HlsToRgb8 in the utility table and the
// "PF Color16 Suite" with HlsToRgb16, both through the one HLS conversion and its memo. Records
// every triple it was asked to convert while `record` is on, so tests can check what a palette
// handed over; a conversion nobody watches (no record, no logged samples, no planned fault) is
// the memo's look-up alone.
#pragma once

#include <vector>

#include "host/hls_memo.h"
#include "host/types.h"

namespace zv::sim {

class SimHost;

// The colour services' state in a host: host.Colors().
struct ColorState {
    bool record = false;  // off by default: a frame converts millions of triples
    std::vector<HlsColor> triples;
    HlsMemo memo;
};

// Points the utility slot at the conversion and registers the suite; called by SimHost.
void InstallColorServices(SimHost& host);

}  // namespace zv::sim
