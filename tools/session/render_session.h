// One module load and one effect instance in a simulated host, rendering frames with the
// geometry `zelvane render` fixes (see its help): the plumbing that `zelvane render`,
// `zelvane animate` and the frei0r plug-in share. Knows no command line and writes no file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imageio/image_buffer.h"
#include "session/param_values.h"
#include "session/render_settings.h"
#include "sim/sim_host.h"

namespace zv::tools {

// What fills the layer's alpha whenever the frame images are made (the --layer PNG): at Open,
// and again when the frame geometry changes.
class LayerSource {
public:
    virtual ~LayerSource() = default;
    // Sets the alpha of every pixel of the layer, at its size and depth. False with a one-line
    // reason.
    virtual bool Fill(World& layer, std::string* error) = 0;
};

class RenderSession {
public:
    // Builds the simulated host, which becomes the current one (see SimHost::CurrentScope).
    RenderSession() = default;
    RenderSession(const RenderSession&) = delete;
    RenderSession& operator=(const RenderSession&) = delete;
    // Gives the frame images back and runs instance release and module teardown if Open set up.
    ~RenderSession();

    // When the layer gets its alpha: all of it whenever the frame images are made, or each row
    // when a render first asks for it, so that a session that renders bands of rows (or
    // nothing) touches only the layer rows of its bands. Set before Open.
    enum class LayerFill { Whole, OnDemand };
    void SetLayerFill(LayerFill fill) { fill_ = fill; }

    // Loads the module, sets the layer geometry and render quality of o, runs module, parameter
    // and instance setup and makes the frame images (the layer's alpha from `layer` when it is
    // given, else o's alpha or full). False with a one-line reason in *error.
    bool Open(const std::string& module_path, const RenderOptions& o,
              std::unique_ptr<LayerSource> layer, std::string* error);

    // Every parameter back to the value parameter setup registered.
    void ResetParams();
    // NAME=VALUE settings by the rules of `zelvane render --param`. False with a reason naming
    // the first setting refused; the settings before it stay applied. A value outside its range
    // on a slider the module's events move that far is taken, with a line in *notes.
    bool SetParams(const std::vector<ParamSetting>& settings, std::string* error,
                   std::vector<std::string>* notes = nullptr);
    // Every parameter's value exactly, in index order; and those values set again. False with
    // a reason for an index that names no parameter (nothing is set then).
    std::vector<ParamBits> Values();
    bool SetValues(const std::vector<ParamBits>& values, std::string* error);
    // Entry i of the parameter list (0 is the layer), as parameter setup registered it.
    ParamDef& Param(std::uint16_t index) { return host_.Param(index); }
    // Parameter i (1 to ParamCount()) as parameter setup registered it, its default the value.
    const ParamDef& Registered(std::uint16_t index) const { return registered_.at(index - 1u); }
    std::uint16_t ParamCount() const { return static_cast<std::uint16_t>(registered_.size()); }
    // The host's render quality for the next renders.
    void SetHighQuality(bool high);

    // The next renders at this downsample factor and depth, with the layer's alpha of Open at
    // the same fraction of full intensity; the frame images are made anew only when either
    // changes. False with a reason when the host cannot make them.
    bool SetFrameGeometry(const Rational& downsample, bool deep, std::string* error);
    // Back to the downsample factor and depth that Open set up.
    bool ResetFrameGeometry(std::string* error) {
        return SetFrameGeometry(opened_downsample_, opened_deep_, error);
    }

    // The rows [top, bottom) of the output image that the next renders ask for (the output's
    // extent); top -1 for the whole image, as `zelvane render` asks. The images keep their
    // size, so every pixel maps to the same point as in a render of the whole image.
    void SetRows(std::int32_t top, std::int32_t bottom);

    // Clears the rows asked for and runs the render command. False with the code and the
    // module's message in *error.
    bool Render(std::string* error);
    // The output image of the last render.
    const World& Output() { return host_.Output(); }
    ArgbImage CopyOutput();
    // How many pixel passes the last render ran.
    std::size_t PassCount();

    // Rows done of the rows of the current render, as the host's pixel iteration reports them;
    // null to stop listening.
    void SetProgressListener(std::function<void(std::int32_t done, std::int32_t total)> listener);

    // Gives the images back and gives back whatever setup made; false with the teardown's error.
    bool Close(std::string* error);
    // After Close: what the module left behind (handles, caches, suites), or empty.
    std::string Leftovers() const;

    sim::SimHost& Host() { return host_; }

private:
    bool MakeImages(const Rational& downsample, bool deep, std::string* error);

    sim::SimHost host_;
    bool set_up_ = false;
    // The output image is still as the host made it, all zero: the first render needs no
    // clearing pass over memory it is about to overwrite.
    bool output_cleared_ = false;
    std::vector<ParamDef> registered_;  // entries 1.. of the list after parameter setup
    // The frame geometry: as Open set it up, and as the images are made now.
    Rational opened_downsample_{1, 1};
    bool opened_deep_ = false;
    Rational downsample_{1, 1};
    bool deep_ = false;
    // The layer's alpha as the options gave it: a fraction alpha_ / alpha_full_, or a source
    // that fills it (read anew for every size, so that no picture-sized copy is kept).
    std::uint32_t alpha_ = 255;
    std::uint32_t alpha_full_ = 255;
    std::unique_ptr<LayerSource> layer_;
    // LayerFill::OnDemand: the alpha of the layer's rows, and which rows have it already.
    bool FillLayerRows(std::int32_t top, std::int32_t bottom, std::string* error);
    LayerFill fill_ = LayerFill::Whole;
    std::uint32_t fill_alpha_ = 0;
    std::vector<bool> rows_filled_;
};

// A session whose host is built with no other host current, so that sessions of several
// instances (a plug-in's) can end in any order; EndDetachedSession ends it with its own host
// current, and leaves the pointer empty.
std::unique_ptr<RenderSession> NewDetachedSession();
void EndDetachedSession(std::unique_ptr<RenderSession>& session);

// The pixels of an image of the simulated host, rows top to bottom; or of its rows [top, bottom)
// only (the result's height is then bottom - top).
ArgbImage CopyImage(const World& world);
ArgbImage CopyImage(const World& world, std::int32_t top, std::int32_t bottom);
// The rows [top, bottom) of such an image as a .argb file holds them, into `out`, which holds
// (bottom - top) x width x 4 channels of 1 or 2 bytes.
void CopyRows(const World& world, std::int32_t top, std::int32_t bottom, unsigned char* out);
// The rows of an image of the simulated host where they lie, valid while the image is.
ImageRows RowsOf(const World& world);

// The value of parameter `index`, p, exactly (see ParamBits); false for an entry that holds
// no value (the layer, group markers).
bool BitsOf(std::uint16_t index, const ParamDef& p, ParamBits* bits);

// "what failed with code N (0xN): the module's message" for a module error, or empty when the
// code is 0 and the module left no message.
std::string ModuleError(sim::SimHost& host, ErrCode code, const char* step);

}  // namespace zv::tools
