// Plays one fuzz input against the module through the simulated host. The session is the host:
// it owns the frame images, keeps every handle the module hands over and gives each back with
// the command that releases it, so whatever is still live at the end is the module's leak.
#include "fuzz/session.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <vector>

#include "params/param_index.h"
#include "fuzz/fuzz_reader.h"
#include "fuzz/kernel_batch.h"
#include "fuzz/owned_world.h"
#include "sim/event_services.h"
#include "sim/host_errors.h"
#include "sim/image_services.h"
#include "host/inkvane.h"
#include "sim/sim_host.h"
#include "host/suites.h"

namespace zv::fuzz {
namespace {

using sim::HostCall;
using sim::SimHost;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();
constexpr std::uint32_t kMaxU32 = std::numeric_limits<std::uint32_t>::max();

// The only ceiling the session sets is on work: a render or event whose worst case (every
// sample inside the set at the largest oversampling, or an orbit of the whole escape limit)
// would exceed what is left of these budgets gets its escape limits lowered to fit, and is
// skipped when not even a limit of 1 fits. The module bounds the limit at 1,000,000 itself; the
// budgets keep each input quick, however many commands it holds. The extreme limits still reach
// the module on frames and in events small enough to afford them.
constexpr double kCommandBudget = 2e7;  // iterations per command
constexpr double kSessionBudget = 6e7;  // iterations per input
// A kernel batch runs each sample three times, the plain loop among them, all outside the
// module's own caps; long orbits need few samples to reach the limits the lanes treat apart.
constexpr double kBatchBudget = 3e5;  // iterations per kernel batch

// Notable values per kind, then any bit pattern (Reader::PickOrRaw).
// clang-format off
constexpr double kSliderValues[] = {
    kNaN, -kNaN, kInf, -kInf, 0.0, -0.0, 1e300, -1e300,
    std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(), 1e-300,
    1.0, -1.0, 0.5, 1.5, 2.0, 3.0, 4.0, 16.0, 17.0,                  // factors, limits, popups
    29.0, 30.0, 100.0, 101.0, -29.0, -30.0,                           // magnification edges
    299.5, 1000.0, 1e6, 1e6 + 1, 1e7, 32768.0, 32769.0,               // escape limit, cycle steps
    2147483647.5, 4294967296.0, -2147483649.0, 1e15, -0.703, 2.0000000001};
// clang-format on
constexpr std::int32_t kIntValues[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, -1, kMin32, kMax32, 255, 256};
constexpr Fixed kAngleValues[] = {0,  360 << 16, -(90 << 16), kMin32,    kMax32,
                                  -1, 1,         180 << 16,   720 << 16, -(360 << 16)};

// Frame sides; 0 and 1 are the interesting ones.
constexpr std::int32_t kSides[] = {1, 2, 3, 4, 0, 5, 8, 13};
constexpr Rational kRationals[] = {{1, 1},   {1, 2},  {0, 1},      {1, 0},           {-1, 1},
                                   {0, 0},   {3, 4},  {kMax32, 1}, {kMin32, 1},      {1, kMaxU32},
                                   {10, 11}, {-1, 0}, {2, 1},      {kMax32, kMaxU32}};
constexpr std::int32_t kOrigins[] = {0, 1, -1, 1000, kMax32, kMin32, -5, 7};
constexpr std::int32_t kQualities[] = {0, 1, 2, -1, kMin32, kMax32};
constexpr std::int32_t kCommands[] = {0,  1,  2,  3,  4,  5,  6,   7,      8,  9,     10,
                                      11, 12, 13, 14, 15, 16, 100, kMax32, -1, kMin32};
constexpr std::int32_t kEventKinds[] = {2, 3, 4, 10, 0, 1, 5, 9, 11, -1, kMin32, kMax32};
constexpr std::int32_t kTools[] = {1, 7, 8, 0, 2, -1};
constexpr std::uint32_t kModifiers[] = {0,     0x100, 0x200, 0x800,     0x900,
                                        0xB00, 0x300, 0x1,   0xFFFFFFFF};
constexpr std::uint32_t kKeyCodes[] = {42, 43, 44, 45, 0x8000002C, 0x8000002E, 0, 46};
// Window positions: the 16-bit range the module maps, its edges, and the 32-bit limits.
constexpr std::int32_t kPoints[] = {0,      1,     200,    -1,     150,    32767,
                                    -32768, 32768, -32769, kMin32, kMax32, 65536};
constexpr std::int64_t kCarries[] = {0, 200, -1, 0x100000000LL,
                                     std::numeric_limits<std::int64_t>::min()};
constexpr double kScales[] = {1.0, 2.0, 0.5, 0.0, -1.0, 1e-9, 1e9, kNaN, kInf};
constexpr double kOffsets[] = {0.0, 10.5, -100.0, 1e12, kNaN};
struct SuiteId {
    const char* name;
    std::int32_t version;
};
constexpr SuiteId kSuites[] = {
    {kColor16SuiteName, kColor16SuiteVersion},
    {kFillMatteSuiteName, kFillMatteSuiteVersion},
    {kCustomUISuiteName, kCustomUISuiteVersion},
    {kOverlayThemeSuiteName, kOverlayThemeSuiteVersion},
    {kHelperSuiteName, kHelperSuiteVersion},
    {kInkvaneDrawSuiteName, kInkvaneDrawSuiteVersion},
    {kInkvaneSupplierSuiteName, kInkvaneSupplierSuiteVersion},
    {kInkvaneSurfaceSuiteName, kInkvaneSurfaceSuiteVersion},
    {kInkvanePathSuiteName, kInkvanePathSuiteVersion},
};
constexpr ErrCode kFaultCodes[] = {sim::kHostErrInjected, 1, -1, 4, 0x204, kMin32};

// Full sizes of the layer relative to the frame: the frame itself, or values no frame has.
enum class FullSize : std::uint8_t { Frame, Zero, One, Double, Negative, Huge, Max, Min };

// What the output image's extent says.
enum class Extent : std::uint8_t { Whole, Inverted, Empty, Beyond, Negative, Extremes, Count };

// How the layer differs from the output image.
enum class LayerShape : std::uint8_t { Same, Smaller, Larger, OtherDepth, NoData, Count };

class Session {
public:
    Session(const std::uint8_t* data, std::size_t size) : in_(data, size) {}

    Outcome Run() {
        std::string error;
        if (!host_.Load(ZELVANE_MODULE_PATH, &error)) return {false, "load: " + error, 0};
        ReadHeader();
        if (auto_setup_) {
            for (std::int32_t c : {1, 4, 5}) Command(c);
        }
        ReadValues();
        while (!in_.Done()) Step();
        return Finish();
    }

private:
    void ReadHeader() {
        const std::uint8_t geometry = in_.Byte();
        deep_ = (geometry & 1) != 0;
        width_ = kSides[(geometry >> 1) & 7];
        height_ = kSides[(geometry >> 4) & 7];
        const std::uint8_t layout = in_.Byte();
        const std::uint8_t shape = in_.Byte();
        MakeFrame(static_cast<Layout>(layout % static_cast<int>(Layout::Count)),
                  static_cast<Extent>((layout >> 4) % static_cast<int>(Extent::Count)),
                  static_cast<LayerShape>(shape % static_cast<int>(LayerShape::Count)),
                  static_cast<Alpha>((shape >> 4) % static_cast<int>(Alpha::Count)));

        InData& in = host_.In();
        const std::uint8_t full = in_.Byte();
        in.width = FullSide(static_cast<FullSize>(full & 7), width_);
        in.height = FullSide(static_cast<FullSize>((full >> 4) & 7), height_);
        in.downsample_x = in_.Pick(kRationals);
        in.downsample_y = in_.Pick(kRationals);
        in.pixel_aspect = in_.Pick(kRationals);
        in.origin_x = in_.Pick(kOrigins);
        in.origin_y = in_.Pick(kOrigins);
        const std::uint8_t quality = in_.Byte();
        in.quality = kQualities[quality % std::size(kQualities)];
        auto_setup_ = (quality & 0x80) == 0;
        in.current_time = in_.Raw<std::int8_t>();
        in.time_scale = in_.Byte();
    }

    static std::int32_t FullSide(FullSize s, std::int32_t frame) {
        switch (s) {
            case FullSize::Frame:
                return frame;
            case FullSize::Zero:
                return 0;
            case FullSize::One:
                return 1;
            case FullSize::Double:
                return frame * 2;
            case FullSize::Negative:
                return -frame - 1;
            case FullSize::Huge:
                return 1 << 20;
            case FullSize::Max:
                return kMax32;
            case FullSize::Min:
                return kMin32;
        }
        return frame;
    }

    void MakeFrame(Layout layout, Extent extent, LayerShape shape, Alpha alpha) {
        output_.Make(width_, height_, deep_, layout, Alpha::Zero);
        World& out = output_.world();
        switch (extent) {
            case Extent::Whole:
            case Extent::Count:
                break;
            case Extent::Inverted:
                out.extent = Rect{width_, height_, 0, 0};
                break;
            case Extent::Empty:
                out.extent = Rect{1, 1, 1, 1};
                break;
            case Extent::Beyond:
                out.extent = Rect{-2, -2, width_ + 3, height_ + 3};
                break;
            case Extent::Negative:
                out.extent = Rect{-5, -5, -1, -1};
                break;
            case Extent::Extremes:
                out.extent = Rect{kMin32, kMin32, kMax32, kMax32};
                break;
        }
        std::int32_t lw = width_;
        std::int32_t lh = height_;
        bool ldeep = deep_;
        if (shape == LayerShape::Smaller) {
            lw = width_ / 2;
            lh = height_ / 2;
        } else if (shape == LayerShape::Larger) {
            lw = width_ + 2;
            lh = height_ + 1;
        } else if (shape == LayerShape::OtherDepth) {
            ldeep = !deep_;
        }
        layer_.Make(lw, lh, ldeep, layout, alpha);
        if (shape == LayerShape::NoData) layer_.world().data = nullptr;
        host_.Output() = out;
        SetLayer();
    }

    // Parameter setup rebuilds the list with the layer it had; set it again all the same, so
    // that the session's image is what every command sees.
    void SetLayer() { host_.Param(PARAM_INPUT).u.layer = layer_.world(); }

    void ReadValues() {
        const std::uint8_t count = in_.Byte() % 40;
        for (std::uint8_t i = 0; i < count; ++i) SetValue();
    }

    void SetValue() {
        const std::uint16_t index = in_.Byte() % PARAM_COUNT;
        if (index == PARAM_INPUT || index >= host_.Registry().ListSize()) return;
        ParamDef& p = host_.Param(index);
        switch (p.kind) {
            case ParamKind::FloatSlider:
                p.u.slider.value = in_.PickOrRaw(kSliderValues);
                break;
            case ParamKind::Popup:
                p.u.popup.value = in_.PickOrRaw(kIntValues);
                break;
            case ParamKind::Checkbox:
                p.u.checkbox.value = in_.PickOrRaw(kIntValues);
                break;
            case ParamKind::Angle:
                p.u.angle.value = in_.PickOrRaw(kAngleValues);
                break;
            default:
                break;
        }
    }

    double Slider(std::uint16_t index) { return host_.Param(index).u.slider.value; }

    // See kCommandBudget. Mirrors only the valid ranges, not the module's arithmetic. False
    // when the command is to be skipped.
    bool BoundWork(std::int32_t command) {
        if (!FullList()) return true;
        double per_limit = 1;  // iterations per unit of escape limit: one orbit for an event
        if (command == static_cast<std::int32_t>(Command::Render)) {
            const double pixels = static_cast<double>(width_ > 0 ? width_ : 0) *
                                  static_cast<double>(height_ > 0 ? height_ : 0);
            const bool second_pass = host_.In().quality == kQualityHigh ||
                                     host_.Param(PARAM_EDGE_HIGHLIGHT).u.checkbox.value != 0;
            per_limit = pixels * (second_pass ? 256.0 : 1.0) *
                        (host_.Param(PARAM_OVERLAY).u.checkbox.value != 0 ? 2.0 : 1.0);
        }
        const auto limit = [&](std::uint16_t i) {
            const double v = Slider(i);
            if (std::isnan(v)) return 300.0;
            return v < 1 ? 1.0 : (v > 1e6 ? 1e6 : v);
        };
        double worst = std::max(limit(PARAM_MANDEL_ESCAPE_LIMIT), limit(PARAM_JULIA_ESCAPE_LIMIT));
        const double left = std::min(kCommandBudget, kSessionBudget - spent_);
        if (per_limit > left) return false;
        if (per_limit * worst > left) {
            worst = std::floor(left / per_limit);
            host_.Param(PARAM_MANDEL_ESCAPE_LIMIT).u.slider.value = worst;
            host_.Param(PARAM_JULIA_ESCAPE_LIMIT).u.slider.value = worst;
        }
        spent_ += per_limit * worst;
        return true;
    }

    // Render and event commands read all 31 parameters; a host sends them only with the full
    // list, which exists once parameter setup has succeeded. The module cannot tell the
    // length of the host's array, so a shorter one is never passed.
    bool NeedsFullList(std::int32_t command) const {
        return command == static_cast<std::int32_t>(Command::Render) ||
               command == static_cast<std::int32_t>(Command::Event);
    }
    bool FullList() { return host_.Registry().ListSize() == PARAM_COUNT; }

    ErrCode Command(std::int32_t command, void* extra = nullptr) {
        if (NeedsFullList(command) && (!FullList() || !BoundWork(command))) return 0;
        host_.Out().flags &= ~kOutFlagMessage;
        const ErrCode e = host_.Run(command, extra);
        ++commands_;
        if (command == static_cast<std::int32_t>(Command::ParamsSetup)) SetLayer();
        AfterCommand();
        return e;
    }

    // The host keeps every handle the module put into its slots. One that has been disposed of
    // is forgotten at once: the host may hand its address out again.
    void AfterCommand() {
        const auto dead = [&](HostHandle h) { return !host_.Handles().IsLive(h); };
        std::erase_if(globals_, dead);
        std::erase_if(instances_, dead);
        const OutData& out = host_.Out();
        if (out.global_data != nullptr) globals_.insert(out.global_data);
        if (out.instance_data != nullptr) instances_.insert(out.instance_data);
        if (host_.In().global_data != nullptr) globals_.insert(host_.In().global_data);
        if (host_.In().instance_data != nullptr) instances_.insert(host_.In().instance_data);
        if (std::memchr(out.message, 0, sizeof out.message) == nullptr) {
            Fail("the message buffer holds no terminator");
        }
    }

    // A command with some of its records missing.
    void HostileCommand() {
        const std::int32_t command = in_.Pick(kCommands);
        const std::uint8_t missing = in_.Byte();
        InData* in = (missing & 1) ? nullptr : &host_.In();
        OutData* out = (missing & 2) ? nullptr : &host_.Out();
        ParamDef** params = (missing & 4) ? nullptr : host_.Params();
        if (params != nullptr && NeedsFullList(command) && !FullList()) return;
        World* output = (missing & 8) ? nullptr : &host_.Output();
        // An input record without its utility table or suite services.
        const UtilityCallbacks* utils = host_.In().utils;
        const SuiteServices* suites = host_.In().suites;
        if (missing & 16) host_.In().utils = nullptr;
        if (missing & 32) host_.In().suites = nullptr;
        // An event record, unless that is what goes missing; a parameter entry gone.
        void* extra = nullptr;
        if (command == static_cast<std::int32_t>(Command::Event) && !(missing & 64)) {
            extra = &FillEvent(in_.Pick(kEventKinds));
        }
        const std::uint16_t gone = in_.Byte() % PARAM_COUNT;
        ParamDef* const kept = (missing & 128) && FullList() ? host_.Params()[gone] : nullptr;
        const bool run = !NeedsFullList(command) || BoundWork(command);
        if (kept != nullptr) host_.Params()[gone] = nullptr;
        if (run) (void)host_.RunWith(command, in, out, params, output, extra);
        ++commands_;
        if (kept != nullptr) host_.Params()[gone] = kept;
        host_.In().utils = utils;
        host_.In().suites = suites;
        AfterCommand();
    }

    sim::EventWindow& Window() { return sim::EventServicesOf(host_).window; }

    // One event record as the host fills it; the event context goes missing now and then.
    EventRecord& FillEvent(std::int32_t kind) {
        EventRecord& ev = Window().Begin(kind);
        const std::uint8_t how = in_.Byte();
        ev.modifiers = in_.PickOrRaw(kModifiers);
        ev.point_x = in_.PickOrRaw(kPoints);
        ev.point_y = in_.PickOrRaw(kPoints);
        ev.key_code = in_.PickOrRaw(kKeyCodes);
        ev.last_drag = (how & 1) != 0;
        if (how & 2) {
            ev.carry_x = in_.Pick(kCarries);
            ev.carry_y = in_.Pick(kCarries);
        }
        if ((how & 0x1C) == 0x1C) ev.event_context = nullptr;
        if ((how & 0xE0) == 0xE0) {  // one of the coordinate callbacks missing
            switch (in_.Byte() % 4) {
                case 0:
                    ev.WindowToComposition = nullptr;
                    break;
                case 1:
                    ev.CompositionToLayer = nullptr;
                    break;
                case 2:
                    ev.LayerToComposition = nullptr;
                    break;
                default:
                    ev.CompositionToWindow = nullptr;
                    break;
            }
        }
        return ev;
    }

    void Event() {
        const std::int32_t kind = in_.Pick(kEventKinds);
        Window().SetTool(in_.Pick(kTools));
        EventRecord& ev = FillEvent(kind);
        Command(static_cast<std::int32_t>(Command::Event), &ev);
    }

    // A click (or none: a drag the host starts without one), drags and the last drag, then a
    // draw event, with one tool throughout.
    void DragSequence() {
        Window().SetTool(in_.Pick(kTools));
        const std::uint8_t shape = in_.Byte();
        if (shape & 1) {
            EventRecord& click = FillEvent(static_cast<std::int32_t>(EventKind::Click));
            Command(static_cast<std::int32_t>(Command::Event), &click);
        }
        const int drags = (shape >> 1) % 5;
        for (int i = 0; i <= drags; ++i) {
            EventRecord& drag = FillEvent(static_cast<std::int32_t>(EventKind::Drag));
            drag.last_drag = i == drags && (shape & 0x40) != 0;
            Command(static_cast<std::int32_t>(Command::Event), &drag);
            if (shape & 0x80) {
                Command(static_cast<std::int32_t>(Command::Event),
                        &Window().Begin(EventKind::Draw));
            }
        }
    }

    void SetWindow() {
        Window().SetTransform({in_.Pick(kScales), in_.Pick(kOffsets), in_.Pick(kOffsets)});
        Window().SetWindowKind(in_.Byte() % 4 == 3 ? in_.Raw<std::int32_t>() : 0);
    }

    // No suite services at all, or one suite withheld (or offered again).
    void OfferSuites() {
        const std::uint8_t how = in_.Byte();
        if ((how & 1) != 0) {
            host_.OfferSuites((how & 2) != 0);
            return;
        }
        const SuiteId& suite = in_.Pick(kSuites);
        host_.Suites().Withhold(suite.name, suite.version, (how & 2) != 0);
    }

    // A batch for the engine's kernels, beside the module, within the same budgets.
    void Kernels() {
        double left = std::min(kBatchBudget, kSessionBudget - spent_);
        const double before = left;
        std::string why;
        if (!KernelBatch(in_, &left, &why)) Fail(why);
        spent_ += before - left;
        ++outcome_.batches;
    }

    void PlanFault() {
        const auto kind = static_cast<HostCall>(in_.Byte() % sim::kHostCallKinds);
        const std::int64_t n = host_.Faults().Count(kind) + 1 + in_.Byte() % 16;
        host_.Faults().FailNth(kind, n, in_.Pick(kFaultCodes));
    }

    void Step() {
        // Sixteen opcodes, so that new steps take free ones and earlier inputs keep their meaning.
        switch (in_.Byte() % 16) {
            case 0:
                Command(in_.Pick(kCommands));
                break;
            case 1:
                Command(static_cast<std::int32_t>(Command::Render));
                break;
            case 2:
                SetValue();
                break;
            case 3:
                PlanFault();
                break;
            case 4:
                OfferSuites();
                break;
            case 5:
                HostileCommand();
                break;
            case 6:
                host_.SetRegisterEffectReply(in_.Pick(kFaultCodes));
                (void)host_.RunRegistration();
                break;
            case 7:
                SetValue();
                Command(static_cast<std::int32_t>(Command::Render));
                break;
            case 8:
                Event();
                break;
            case 9:
                DragSequence();
                break;
            case 10:
                SetWindow();
                break;
            case 11:
                Kernels();
                break;
            default:  // free
                break;
        }
    }

    // Gives back, as a host would, every instance record and GlobalData the module handed over
    // that is still live, then asks the host whether anything else is.
    Outcome Finish() {
        host_.Faults().Reset();
        host_.OfferSuites(true);
        // Copies: each release makes the session forget the handle it released.
        for (const HostHandle h : std::set<HostHandle>(instances_)) {
            if (!host_.Handles().IsLive(h)) continue;
            host_.In().instance_data = h;
            Command(static_cast<std::int32_t>(Command::SequenceTeardown));
        }
        for (const HostHandle h : std::set<HostHandle>(globals_)) {
            if (!host_.Handles().IsLive(h)) continue;
            host_.In().global_data = h;
            Command(static_cast<std::int32_t>(Command::GlobalTeardown));
        }
        std::string why;
        if (!host_.Clean(&why)) Fail(why);
        // A path whose release the library refused was offered back; any other is a leak.
        if (const auto* events = host_.FindExtension<sim::EventServices>()) {
            if (events->drawing.live_paths() != events->drawing.refused_paths()) {
                Fail("a drawing path was not released");
            }
        }
        outcome_.commands = commands_;
        return outcome_;
    }

    void Fail(const std::string& why) {
        if (!outcome_.clean) return;
        outcome_.clean = false;
        outcome_.why = why;
    }

    Reader in_;
    SimHost host_;
    OwnedWorld output_;
    OwnedWorld layer_;
    bool deep_ = false;
    std::int32_t width_ = 1;
    std::int32_t height_ = 1;
    bool auto_setup_ = true;
    std::set<HostHandle> globals_;
    std::set<HostHandle> instances_;
    std::int64_t commands_ = 0;
    double spent_ = 0;  // iterations the session's commands may have cost so far
    Outcome outcome_;
};

}  // namespace

bool PinModule(std::string* error) {
    static sim::ModuleLoader pinned;
    return pinned.IsOpen() || pinned.Open(ZELVANE_MODULE_PATH, error);
}

Outcome RunSession(const std::uint8_t* data, std::size_t size) { return Session(data, size).Run(); }

}  // namespace zv::fuzz
