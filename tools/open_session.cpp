// Opening a render session from a command's options.
#include "open_session.h"

#include "module_option.h"
#include "png_reader.h"

namespace zv::tools {

// Reads the layer's alpha before opening the session, so an unreadable PNG fails before Open is
// called. With no layer named, Open gets a null plane instead of an empty one.
bool OpenSessionFromOptions(const Options& options, const RenderOptions& o,
                            RenderSession* session, std::string* error) {
    AlphaPlane layer_alpha;
    if (!o.layer_png.empty() && !ReadPngAlpha(o.layer_png, &layer_alpha, error)) return false;
    return session->Open(options.Text(kModuleOption.name, DefaultModulePath()), o,
                         o.layer_png.empty() ? nullptr : &layer_alpha, error);
}

}  // namespace zv::tools
