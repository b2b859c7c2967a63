// make_kdenlive_generator MODULE OUTPUT: loads the module in a render session, as the frei0r
// plug-in does, and writes the Kdenlive generator description of its registered parameters.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kdenlive_generator.h"
#include "session/render_session.h"

namespace {

// The description, made while the module is loaded: the popup items of the definitions lie in
// its string cache.
bool Describe(const std::string& module, std::string* xml, std::string* error) {
    zv::tools::RenderSession session;
    zv::tools::RenderOptions o;
    o.width = 8;
    o.height = 8;
    if (!session.Open(module, o, nullptr, error)) return false;
    std::vector<ParamDef> defs;
    for (std::uint16_t i = 1; i <= session.ParamCount(); ++i) defs.push_back(session.Registered(i));
    *xml = zv::kdenlive::GeneratorDescription(defs, error);
    return !xml->empty() && session.Close(error);
}

// Whole or not at all: written beside the output and renamed over it.
bool WriteFile(const std::filesystem::path& path, const std::string& text, std::string* error) {
    const std::filesystem::path part = path.string() + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            *error = "cannot write " + part.string();
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(part, path, ec);
    if (ec) *error = "cannot rename " + part.string() + ": " + ec.message();
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_kdenlive_generator MODULE OUTPUT\n");
        return 2;
    }
    std::string error, xml;
    bool ok = Describe(argv[1], &xml, &error);
    ok = ok && WriteFile(argv[2], xml, &error);
    if (!ok) std::fprintf(stderr, "make_kdenlive_generator: %s\n", error.c_str());
    return ok ? 0 : 1;
}
