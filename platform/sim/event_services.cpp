// Registration of the interface-event suites with the simulated host.
#include "sim/event_services.h"

#include "sim/sim_host.h"

namespace zv::sim {

// Keeps a host's event window and drawing library together as one extension, fetched by type, and
// enters their suite tables in that host's registry under name and version.
EventServices& EventServicesOf(SimHost& host) { return host.Extension<EventServices>(); }

void InstallEventServices(SimHost& host) {
    (void)EventServicesOf(host);
    SuiteRegistry& s = host.Suites();
    // The tables are static and shared by all hosts; their functions look up the current SimHost,
    // so registering them binds no particular window.
    s.Register(kHelperSuiteName, kHelperSuiteVersion, &EventWindow::HelperSuite());
    s.Register(kCustomUISuiteName, kCustomUISuiteVersion, &EventWindow::CustomUISuite());
    s.Register(kOverlayThemeSuiteName, kOverlayThemeSuiteVersion, &EventWindow::ThemeSuite());
    s.Register(kInkvaneDrawSuiteName, kInkvaneDrawSuiteVersion, &DrawingLibrary::DrawSuite());
    s.Register(kInkvaneSupplierSuiteName, kInkvaneSupplierSuiteVersion,
               &DrawingLibrary::SupplierSuite());
    s.Register(kInkvaneSurfaceSuiteName, kInkvaneSurfaceSuiteVersion,
               &DrawingLibrary::SurfaceSuite());
    s.Register(kInkvanePathSuiteName, kInkvanePathSuiteVersion, &DrawingLibrary::PathSuite());
}

}  // namespace zv::sim
