// The interface-event services of one simulated host: its composition window and its drawing
// library, kept as a SimHost extension, and the registration of their seven suites.
#pragma once

#include "sim/drawing.h"
#include "sim/event_window.h"

namespace zv::sim {

class SimHost;

struct EventServices {
    DrawingLibrary drawing;
    EventWindow window{drawing};
};

EventServices& EventServicesOf(SimHost& host);

// Offers the helper, custom-UI and theme suites and the four drawing suites by name and version.
void InstallEventServices(SimHost& host);

}  // namespace zv::sim
