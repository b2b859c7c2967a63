// The shared render plumbing: host geometry, setup, parameters, frame images and the render.
#include "session/render_session.h"

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "sim/image_services.h"
#include "sim/worlds.h"

namespace zv::tools {
namespace {

// Gives back whatever setup made, as a host does when it is done with the module.
ErrCode TearDown(sim::SimHost& host) {
    // Keeps the first non-zero code, while a failure of one command does not stop the next: the
    // module's global data is still given back when the instance's teardown fails.
    ErrCode first = 0;
    const auto run = [&](Command c) {
        const ErrCode e = host.Run(c);
        if (first == 0) first = e;
    };
    // The instance goes before the module, the reverse of setup. Each command runs only while its
    // data pointer is set, so a setup that failed before it made an instance gets the global
    // teardown alone.
    if (host.In().instance_data != nullptr) run(Command::SequenceTeardown);
    if (host.In().global_data != nullptr) run(Command::GlobalTeardown);
    return first;
}

}  // namespace

// Judges the command that has just run by its code and by what it left in the host's out data, so
// ClearOut must come before that command or an old message would count against it. A message is a
// failure even with code 0. Code -1 from Render reads "render failed with code -1 (0xFFFFFFFF)".
std::string ModuleError(sim::SimHost& host, ErrCode code, const char* step) {
    const OutData& out = host.Out();
    const bool message = (out.flags & kOutFlagMessage) != 0;
    if (code == 0 && !message) return {};
    char text[96];
    std::snprintf(text, sizeof text, "%s failed with code %" PRId32 " (0x%" PRIX32 ")", step, code,
                  static_cast<std::uint32_t>(code));
    std::string error = text;
    // The message is a fixed buffer that may be full to its last byte with no terminating zero, so
    // strnlen bounds the read at kMessageSize.
    if (message) error += ": " + std::string(out.message, strnlen(out.message, kMessageSize));
    return error;
}

RenderSession::~RenderSession() {
    // A destructor has no way to report the teardown's error; a caller that wants it calls Close
    // first, after which this second Close finds set_up_ false and runs no teardown.
    std::string ignored;
    (void)Close(&ignored);
}

bool RenderSession::Open(const std::string& module_path, const RenderOptions& o,
                         std::unique_ptr<LayerSource> layer, std::string* error) {
    if (!host_.Load(module_path, error)) {
        *error = "cannot load module: " + *error;
        return false;
    }
    InData& in = host_.In();
    in.origin_x = 0;
    in.origin_y = 0;
    in.width = o.width;
    in.height = o.height;
    in.downsample_x = o.downsample;
    in.downsample_y = o.downsample;
    in.pixel_aspect = o.pixel_aspect;
    SetHighQuality(o.high_quality);

    host_.ClearOut();
    set_up_ = true;  // from here on, Close gives back whatever setup made
    if (*error = ModuleError(host_, host_.SetUpAll(), "setup"); !error->empty()) return false;
    registered_.clear();
    // Entry 0 of the list is the layer, so the copies start at 1 and parameter i lies at
    // registered_[i - 1]. They are taken before any setting is applied, which is what makes them
    // the defaults.
    for (std::size_t i = 1; i < host_.Registry().ListSize(); ++i) {
        registered_.push_back(host_.Param(i));
    }

    alpha_full_ = o.deep ? 32768 : 255;
    alpha_ = o.alpha_given ? o.alpha : alpha_full_;
    layer_ = std::move(layer);
    // The opened depth must be stored before MakeImages runs, since alpha_ is in the units of that
    // depth and MakeImages compares against it.
    opened_downsample_ = o.downsample;
    opened_deep_ = o.deep;
    return MakeImages(o.downsample, o.deep, error);
}

bool RenderSession::MakeImages(const Rational& downsample, bool deep, std::string* error) {
    InData& in = host_.In();
    const std::int32_t width = DownsampledSide(in.width, downsample);
    const std::int32_t height = DownsampledSide(in.height, downsample);
    // The alpha is always converted from the value Open stored, never from the last converted one,
    // so switching depth back and forth adds no rounding error. From 8 bits to deep, alpha 128
    // gives (128 * 32768 + 127) / 255 = 16448.
    const std::uint32_t full = deep ? 32768 : 255;
    // The same fraction of full intensity at either depth, to the nearest whole value.
    const std::uint32_t alpha =
        deep == opened_deep_
            ? alpha_
            : static_cast<std::uint32_t>(
                  (static_cast<std::uint64_t>(alpha_) * full + alpha_full_ / 2) / alpha_full_);
    // The new geometry is recorded before the images exist. If the host then fails to make them,
    // SetFrameGeometry still tries again for the same values, because it also asks whether the
    // output world was made.
    downsample_ = downsample;
    deep_ = deep;
    const bool whole = fill_ == LayerFill::Whole;
    fill_alpha_ = alpha;
    if (sim::MakeFrameImages(host_, width, height, deep, alpha, whole) != 0) {
        *error = "the host cannot make a " + std::to_string(width) + "x" + std::to_string(height) +
                 " image";
        return false;
    }
    in.downsample_x = downsample;
    in.downsample_y = downsample;
    // With Whole every row counts as filled from the start, so FillLayerRows finds nothing to do;
    // with OnDemand every row is still due, and a layer source is not read until a render asks for
    // rows.
    rows_filled_.assign(static_cast<std::size_t>(height), whole);
    if (whole && layer_ != nullptr && !layer_->Fill(host_.Param(0).u.layer, error)) return false;
    output_cleared_ = true;  // a new image is all zero
    return true;
}

bool RenderSession::SetFrameGeometry(const Rational& downsample, bool deep, std::string* error) {
    const bool same = downsample.num == downsample_.num && downsample.den == downsample_.den &&
                      deep == deep_ && sim::WorldMade(host_.Output());
    return same || MakeImages(downsample, deep, error);
}

void RenderSession::ResetParams() {
    // Whole entries are copied back, not just their values, so anything else that changed in a
    // definition since setup is undone as well.
    for (std::size_t i = 0; i < registered_.size(); ++i) host_.Param(i + 1) = registered_[i];
}

bool RenderSession::SetParams(const std::vector<ParamSetting>& settings, std::string* error,
                              std::vector<std::string>* notes) {
    for (const ParamSetting& p : settings) {
        const std::uint16_t index = ParamIndexOf(p.name);
        // Index 0 means the name is unknown. An index past the list means the name is known here
        // but the loaded module registered fewer parameters, and Param must not be asked for it.
        if (index == 0 || index >= host_.Registry().ListSize()) {
            *error = "the module registered no parameter " + p.name;
            return false;
        }
        std::string why;
        PastRange past{index, {}};
        if (!ApplyParamValue(p.value, &host_.Param(index), &why, &past)) {
            *error = p.name + ": " + why;
            return false;
        }
        if (!past.note.empty() && notes != nullptr) notes->push_back(p.name + ": " + past.note);
    }
    return true;
}

// The 32-bit kinds pass through uint32_t so that the upper half of bits is zero: a value of -1 is
// kept as 0xFFFFFFFF, and an angle of 1.5 as 98304. A slider's double keeps all 64 bits. When the
// result is false, *bits still holds the index, with bits 0.
bool BitsOf(std::uint16_t index, const ParamDef& p, ParamBits* bits) {
    *bits = ParamBits{index, 0};
    switch (p.kind) {
        case ParamKind::Popup:
            bits->bits = static_cast<std::uint32_t>(p.u.popup.value);
            return true;
        case ParamKind::Checkbox:
            bits->bits = static_cast<std::uint32_t>(p.u.checkbox.value);
            return true;
        case ParamKind::Angle:
            bits->bits = static_cast<std::uint32_t>(p.u.angle.value);
            return true;
        case ParamKind::FloatSlider:
            bits->bits = std::bit_cast<std::uint64_t>(p.u.slider.value);
            return true;
        default:
            return false;
    }
}

std::vector<ParamBits> RenderSession::Values() {
    std::vector<ParamBits> values;
    for (std::uint16_t i = 1; i <= ParamCount(); ++i) {
        ParamBits v;
        if (BitsOf(i, host_.Param(i), &v)) values.push_back(v);
    }
    return values;
}

bool RenderSession::SetValues(const std::vector<ParamBits>& values, std::string* error) {
    // All indices are checked before the first value is written, so a bad one leaves the
    // parameters untouched.
    for (const ParamBits& v : values) {
        if (v.index == 0 || v.index > ParamCount()) {
            *error = "no parameter " + std::to_string(v.index);
            return false;
        }
    }
    for (const ParamBits& v : values) {
        ParamDef& p = host_.Param(v.index);
        // The reverse of BitsOf: the low 32 bits are cast back to the signed value, while the
        // slider takes the full 64 bits. Entries of a kind that holds no value are passed over
        // without an error.
        const auto word = static_cast<std::uint32_t>(v.bits);
        switch (p.kind) {
            case ParamKind::Popup:
                p.u.popup.value = static_cast<std::int32_t>(word);
                break;
            case ParamKind::Checkbox:
                p.u.checkbox.value = static_cast<decltype(p.u.checkbox.value)>(word);
                break;
            case ParamKind::Angle:
                p.u.angle.value = static_cast<Fixed>(word);
                break;
            case ParamKind::FloatSlider:
                p.u.slider.value = std::bit_cast<double>(v.bits);
                break;
            default:
                break;
        }
    }
    return true;
}

void RenderSession::SetHighQuality(bool high) { host_.In().quality = high ? kQualityHigh : 0; }

void RenderSession::SetRows(std::int32_t top, std::int32_t bottom) {
    World& output = host_.Output();
    // Only the extent changes, so switching bands makes no new images. The bounds are stored as
    // given; FillLayerRows and Render clamp them to the image.
    output.extent =
        top < 0 ? Rect{0, 0, output.width, output.height} : Rect{0, top, output.width, bottom};
}

bool RenderSession::FillLayerRows(std::int32_t top, std::int32_t bottom, std::string* error) {
    // The range is clamped to the rows that exist, so an extent reaching past the image is
    // harmless here. Rows already marked are skipped, so bands that overlap do not fill the same
    // layer row twice.
    for (std::int32_t y = std::max(top, 0);
         y < std::min(bottom, static_cast<std::int32_t>(rows_filled_.size())); ++y) {
        if (rows_filled_[static_cast<std::size_t>(y)]) continue;
        if (layer_ != nullptr) {  // a source fills the whole layer
            rows_filled_.assign(rows_filled_.size(), true);
            return layer_->Fill(host_.Param(0).u.layer, error);
        }
        sim::FillLayerRows(host_, y, y + 1, fill_alpha_);
        rows_filled_[static_cast<std::size_t>(y)] = true;
    }
    return true;
}

bool RenderSession::Render(std::string* error) {
    World& output = host_.Output();
    // The module reads the layer's alpha while it renders, so the rows of the extent must have
    // theirs before the command runs.
    if (!FillLayerRows(output.extent.top, output.extent.bottom, error)) return false;
    // The bytes of the pixels alone, without any padding at the end of a row; the memset below
    // leaves such padding as it is.
    const std::int32_t row = output.width * sim::PixelBytes(output);
    // The passes read and write the extent's rows only; the rest is left as it is.
    const std::int32_t top = std::max(output.extent.top, 0);
    const std::int32_t bottom = std::min(output.extent.bottom, output.height);
    for (std::int32_t y = top; !output_cleared_ && y < bottom; ++y) {
        std::memset(sim::PixelOf<Pixel8>(output, 0, y), 0, static_cast<std::size_t>(row));
    }
    // Cleared after every render, even of a few rows: the flag speaks for the whole image, which
    // may now hold pixels, so the next render clears its own rows.
    output_cleared_ = false;
    // Forgets the passes of earlier renders, so that PassCount counts this one alone.
    sim::Images(host_).iteration.ClearCalls();
    host_.ClearOut();
    *error = ModuleError(host_, host_.Run(Command::Render), "render");
    return error->empty();
}

ArgbImage CopyImage(const World& world) { return CopyImage(world, 0, world.height); }

// The rows are not clamped here or in CopyRows: the caller must keep 0 <= top <= bottom <=
// world.height.
ArgbImage CopyImage(const World& world, std::int32_t top, std::int32_t bottom) {
    ArgbImage image;
    image.width = world.width;
    image.height = bottom - top;
    image.deep = sim::IsDeepWorld(world);
    // Four channels of 2 bytes or 1 byte, packed without padding: a deep row 1920 pixels wide
    // takes 15360 bytes.
    const std::size_t row = static_cast<std::size_t>(world.width) * (image.deep ? 8 : 4);
    image.bytes.resize(row * static_cast<std::size_t>(image.height));
    CopyRows(world, top, bottom, image.bytes.data());
    return image;
}

void CopyRows(const World& world, std::int32_t top, std::int32_t bottom, unsigned char* out) {
    const bool deep = sim::IsDeepWorld(world);
    const std::size_t row = static_cast<std::size_t>(world.width) * (deep ? 8 : 4);
    // The source row is looked up anew for each y, because rows in the world may lie further apart
    // than row bytes, while out advances by exactly the packed size.
    for (std::int32_t y = top; y < bottom; ++y, out += row) {
        // Pixels are alpha, red, green, blue, as the file is; 16-bit channels are stored in the
        // machine's byte order, so they are copied as they are only where that is little-endian.
        const auto* p = reinterpret_cast<const unsigned char*>(sim::PixelOf<Pixel8>(world, 0, y));
        if (!deep || std::endian::native == std::endian::little) {
            std::memcpy(out, p, row);
            continue;
        }
        const Pixel16* q = sim::PixelOf<Pixel16>(world, 0, y);
        // On a big-endian machine each channel is written low byte first, so 0x1234 becomes 34 12,
        // the same bytes the memcpy gives on a little-endian one.
        unsigned char* o = out;
        for (std::int32_t x = 0; x < world.width; ++x, ++q) {
            for (const std::uint16_t v : {q->alpha, q->red, q->green, q->blue}) {
                *o++ = static_cast<unsigned char>(v & 0xFF);
                *o++ = static_cast<unsigned char>(v >> 8);
            }
        }
    }
}

ImageRows RowsOf(const World& world) {
    ImageRows rows;
    rows.width = world.width;
    rows.height = world.height;
    rows.deep = sim::IsDeepWorld(world);
    rows.top = reinterpret_cast<const unsigned char*>(sim::PixelOf<Pixel8>(world, 0, 0));
    // The distance between rows in memory, which a reader must use to step from row to row instead
    // of the width times the pixel size.
    rows.stride = world.row_bytes;
    // Pixels are alpha, red, green, blue, as the file is; 16-bit channels in the machine's order.
    rows.little_endian = std::endian::native == std::endian::little;
    return rows;
}

ArgbImage RenderSession::CopyOutput() { return CopyImage(host_.Output()); }

std::size_t RenderSession::PassCount() { return sim::Images(host_).iteration.Calls().size(); }

void RenderSession::SetProgressListener(
    std::function<void(std::int32_t done, std::int32_t total)> listener) {
    sim::Images(host_).iteration.SetProgressSink(std::move(listener));
}

// Drops the listener and the images first, then runs the teardown commands. *error is written only
// if setup had begun; otherwise the result is true and the string stays as it was.
bool RenderSession::Close(std::string* error) {
    sim::Images(host_).iteration.SetProgressSink(nullptr);
    sim::DisposeFrameImages(host_);
    if (!set_up_) return true;
    // Reset before the teardown runs, so a later Close, such as the destructor's, does not repeat
    // it even when it failed.
    set_up_ = false;
    host_.ClearOut();
    *error = ModuleError(host_, TearDown(host_), "teardown");
    return error->empty();
}

std::string RenderSession::Leftovers() const {
    std::string why;
    return host_.Clean(&why) ? std::string() : why;
}

std::unique_ptr<RenderSession> NewDetachedSession() {
    // Must be declared before the session is made: the host is built inside this scope, with no
    // current host.
    const sim::SimHost::CurrentScope none(nullptr);
    return std::make_unique<RenderSession>();
}

void EndDetachedSession(std::unique_ptr<RenderSession>& session) {
    if (!session) return;
    // The reset runs the destructor and with it the module's teardown, which needs this session's
    // host to be the current one.
    const sim::SimHost::CurrentScope scope(&session->Host());
    session.reset();
}

}  // namespace zv::tools
