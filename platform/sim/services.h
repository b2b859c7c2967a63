// The simulated host's services. Each service is installed by one function that points utility
// slots at its callbacks, sets input-record callbacks and registers its suites; SimHost runs
// every installer in its list (sim_host.cpp) when it is made, in order, so a later service may
// replace a stand-in. Callbacks reach their host through SimHost::Current().
#pragma once

#include "host/registration.h"

namespace zv::sim {

class SimHost;

// Handles, math and text, the string cache, parameter registration, suite services, and
// stand-ins failing with kHostErrNotProvided for images and pixel iteration.
void InstallCoreServices(SimHost& host);

// The host's RegisterEffect, which records every call in the host's EffectRegistry.
RegisterEffectFn RegisterEffectCallback();

}  // namespace zv::sim
