// The view server through an HTTP client, the server on a free port of 127.0.0.1: event
// scripts answer as `zelvane interact` prints, parameters are set whole or not at all, frames are
// the frames of `zelvane render`, foreign hosts and origins are refused, requests are served one
// at a time, and shutting down leaves nothing of the module behind.
#include "view/view_server.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <png.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "session/presets.h"
#include "sim/sim_host.h"
#include "view/frame_png.h"
#include "view/view_transport.h"

namespace zv::tools {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// What a command printed on stdout, one entry per line.
std::vector<std::string> RunLines(const std::string& args, const std::string& input = "",
                                  const std::string& environment = "") {
    const fs::path in = fs::temp_directory_path() / ("zelvane_view_in_" + std::to_string(getpid()));
    std::ofstream(in) << input;
    const std::string command =
        environment + "'" + ZELVANE_TOOL_PATH + "' " + args + " < '" + in.string() + "'";
    std::vector<std::string> lines;
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return lines;
    std::string text;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << command;
    fs::remove(in);
    std::istringstream s(text);
    for (std::string line; std::getline(s, line);) lines.push_back(line);
    return lines;
}

struct Pixels {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint16_t> samples;  // RGBA, 8 or 16 bits a sample as the file has them
    bool operator==(const Pixels&) const = default;
};

Pixels DecodePng(const std::string& bytes, int bits) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Pixels p;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return p;
    image.format = bits == 16 ? PNG_FORMAT_LINEAR_RGB_ALPHA : PNG_FORMAT_RGBA;
    // The linear format would convert: 16-bit files are read with their own samples instead.
    if (bits == 16) {
        png_image_free(&image);
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        struct Source {
            const std::string* bytes;
            std::size_t at;
        } src{&bytes, 0};
        png_set_read_fn(png, &src, [](png_structp ps, png_bytep out, png_size_t n) {
            auto* s = static_cast<Source*>(png_get_io_ptr(ps));
            std::memcpy(out, s->bytes->data() + s->at, n);
            s->at += n;
        });
        png_read_info(png, info);
        p.width = png_get_image_width(png, info);
        p.height = png_get_image_height(png, info);
        EXPECT_EQ(png_get_bit_depth(png, info), 16);
        std::vector<unsigned char> row(png_get_rowbytes(png, info));
        for (std::uint32_t y = 0; y < p.height; ++y) {
            png_read_row(png, row.data(), nullptr);
            for (std::size_t i = 0; i + 1 < row.size(); i += 2) {
                p.samples.push_back(static_cast<std::uint16_t>(row[i] << 8 | row[i + 1]));
            }
        }
        png_destroy_read_struct(&png, &info, nullptr);
        return p;
    }
    std::vector<unsigned char> buffer(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) return p;
    p.width = image.width;
    p.height = image.height;
    p.samples.assign(buffer.begin(), buffer.end());
    return p;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The token of every rig; the guard's own tests (view_guard_test.cpp) refuse requests without it.
constexpr char kToken[] = "view-server-test-token";

// A view as `zelvane view --size 64x36 --jobs JOBS [--quality high]` serves it, with its own
// simulated host; its workers are zelvane's.
class ViewRig {
public:
    explicit ViewRig(const std::string& save_dir = ".", const std::string& preset_dir = "",
                     int jobs = 1, bool high = false) {
        o_.width = 64;
        o_.height = 36;
        o_.high_quality = high;
        std::string error;
        EXPECT_TRUE(session_.Open(ZELVANE_MODULE_PATH, o_, nullptr, &error)) << error;
        ViewSettings settings;
        settings.save_dir = save_dir;
        // As zelvane view writes them back.
        settings.render_options = high ? " --size 64x36 --quality high" : " --size 64x36";
        settings.render_args = {"--size", "64x36"};
        if (high) settings.render_args.insert(settings.render_args.end(), {"--quality", "high"});
        settings.preset_dir = preset_dir;
        settings.token = kToken;
        settings.jobs = jobs;
        settings.worker_program = ZELVANE_TOOL_PATH;
        settings.worker_args = {"--size=64x36", "--module=" + std::string(ZELVANE_MODULE_PATH)};
        if (high) settings.worker_args.push_back("--quality=high");
        server_ = std::make_unique<ViewServer>(session_, o_, settings);
        EXPECT_TRUE(server_->Bind(0, &error)) << error;
        EXPECT_TRUE(server_->StartWorkers(&error)) << error;
        serving_ = std::thread([this] { server_->Serve(); });
        client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->Port());
        client_->set_read_timeout(60, 0);
        client_->set_bearer_token_auth(kToken);
    }
    ~ViewRig() { Shutdown(); }

    // Stops the server, then ends the instance and the module; what the module left, or empty.
    std::string Shutdown() {
        if (server_ == nullptr) return {};
        server_->Stop();
        serving_.join();
        server_.reset();
        std::string error;
        EXPECT_TRUE(session_.Close(&error)) << error;
        return session_.Leftovers();
    }

    httplib::Client& Client() { return *client_; }
    int Port() const { return server_->Port(); }
    std::vector<int> WorkerPids() const { return server_->WorkerPids(); }
    RenderSession& Session() { return session_; }

    json Events(const std::string& script, const std::string& query = "") {
        const auto res = client_->Post(("/api/events" + query).c_str(), script, "text/plain");
        EXPECT_TRUE(res);
        if (!res) return {};
        EXPECT_EQ(res->status, 200) << res->body;
        return json::parse(res->body);
    }
    json State() {
        const auto res = client_->Get("/api/params");
        EXPECT_TRUE(res && res->status == 200);
        return res ? json::parse(res->body) : json();
    }
    // A POST with a JSON body (or none) that must answer `status`; its JSON answer, or null.
    json Post(const std::string& path, const std::string& body, int status = 200) {
        const auto res = client_->Post(path.c_str(), body, "application/json");
        EXPECT_TRUE(res);
        if (!res) return {};
        EXPECT_EQ(res->status, status) << path << " " << body << ": " << res->body;
        return res->status < 300 ? json::parse(res->body) : json(res->body);
    }
    // The frame at full resolution as RGBA bytes.
    std::string RawFrame() {
        const auto res = client_->Get("/api/frame?format=rgba");
        EXPECT_TRUE(res && res->status == 200);
        EXPECT_EQ(res ? res->body.size() : 0u, 64u * 36u * 4u);
        return res ? res->body : std::string();
    }

private:
    RenderOptions o_;
    RenderSession session_;
    std::unique_ptr<ViewServer> server_;
    std::thread serving_;
    std::unique_ptr<httplib::Client> client_;
};

std::vector<std::string> Lines(const json& array) { return array.get<std::vector<std::string>>(); }

TEST(ViewServer, ScriptsAnswerAsInteractPrints) {
    struct Case {
        const char* name;
        std::vector<const char*> requests;  // the script, split across requests
        const char* window;                 // --window-scale and --window-offset, or ""
    };
    const Case cases[] = {
        {"zoom click out", {"tool zoom\nclick 40 10 mod=0x800\n"}, ""},
        {"zoom drag",
         {"tool zoom\nclick 10 10 mod=100\ndrag 12 11\ndrag 13 11 mod=800 last\n"},
         ""},
        {"hand drag of the other group",
         {"tool hand\nclick 30 20 mod=100\n", "drag 20 25 mod=100\ndrag 10 5 mod=100 last\n"},
         ""},
        {"keys", {"key 42\nkey 45 mod=200\nkey 0x8000002E\nkey 43 mod=100\n"}, ""},
        {"orbit at scale 2 and an offset",
         {"tool arrow\nclick 50 40 mod=800\ndrag 50 40\ndraw\n", "drag 70 30\ndraw\n",
          "drag 70 30 last\ndraw\n"},
         "2,-10,5"},
        {"orbit with the carried values of a hand drag before it",
         {"tool hand\nclick 1 1\ndrag 3 4 last\ntool arrow\nclick 20 20 mod=800\n",
          "drag 21 22\ndraw\n"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string query;
        std::string options = "--size 64x36 --print-params --print-paths --script -";
        std::string whole;
        if (c.window[0] != '\0') {
            const std::string w = c.window;
            const auto comma = w.find(',');
            query = "?window-scale=" + w.substr(0, comma) + "&window-offset=" + w.substr(comma + 1);
            options +=
                " --window-scale " + w.substr(0, comma) + " --window-offset " + w.substr(comma + 1);
        }
        ViewRig rig;
        std::vector<std::string> params;
        std::vector<std::string> paths;
        for (const char* script : c.requests) {
            const json answer = rig.Events(script, query);
            params = Lines(answer["params"]);
            for (const std::string& p : Lines(answer["paths"])) paths.push_back(p);
            EXPECT_TRUE(answer["errors"].empty()) << answer.dump();
            whole += script;
        }
        std::vector<std::string> printed = RunLines("interact " + options, whole);
        ASSERT_GE(printed.size(), params.size());
        EXPECT_EQ(std::vector<std::string>(printed.begin(), printed.begin() + params.size()),
                  params);
        EXPECT_EQ(std::vector<std::string>(printed.begin() + params.size(), printed.end()), paths);
    }
}

TEST(ViewServer, OrbitPathsAreThoseOfEachRequestsDrawEvents) {
    ViewRig rig;
    const json answer = rig.Events("tool arrow\nclick 50 18 mod=800\ndrag 50 18\ndraw\n");
    ASSERT_EQ(answer["paths"].size(), 1u);
    // The Mandelbrot set starts at z0 = 0, so z1 is c itself: a first line of length zero.
    const std::string path = answer["paths"][0];
    EXPECT_EQ(path.rfind("path M 50 18 L 50 18 L ", 0), 0u) << path;
    // The next request strokes anew: the drag's end stops the orbit, and the draw draws none.
    EXPECT_EQ(rig.Events("drag 50 18 last\ndraw\n")["paths"].size(), 0u);
    // A draw event with the hand tool draws nothing either.
    EXPECT_EQ(rig.Events("tool hand\nclick 50 18\ndrag 50 18\ndraw\n")["paths"].size(), 0u);
}

TEST(ViewServer, BadScriptsAndWindowsAreRefusedBeforeAnyEvent) {
    struct Case {
        const char* query;
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"", "key 0x8000002E\nclick 1\n", "line 2: click needs X and Y\n"},
        {"?window-scale=0", "key 0x8000002E\n", "window-scale takes a number above 0\n"},
        {"?window-offset=3", "key 0x8000002E\n", "window-offset takes DX,DY, not '3'\n"},
        {"?window-offset=1,nan", "key 0x8000002E\n", "window-offset takes DX,DY, not '1,nan'\n"},
    };
    ViewRig rig;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const auto res = rig.Client().Post((std::string("/api/events") + c.query).c_str(), c.script,
                                           "text/plain");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400);
        EXPECT_EQ(res->body, c.message);
    }
    // The zoom key before each bad line was never sent.
    EXPECT_EQ(rig.Events("")["params"][2], "mandel_magnification=0");
    // An event the module fails is told in errors, and the events after it still run, as in
    // `zelvane interact`: a window position beyond 16.16 fixed point.
    const json answer = rig.Events("tool zoom\nclick 100000 5\nkey 0x8000002E\n");
    ASSERT_EQ(answer["errors"].size(), 1u);
    EXPECT_EQ(answer["errors"][0].get<std::string>().rfind("line 2: click failed with code ", 0),
              0u);
    EXPECT_EQ(answer["params"][2], "mandel_magnification=2");
}

TEST(ViewServer, ParametersAreSetWholeOrRefusedWhole) {
    ViewRig rig;
    const auto set = [&](const std::string& body) {
        const auto res = rig.Client().Post("/api/params", body, "application/json");
        EXPECT_TRUE(res);
        return res ? std::make_pair(res->status, res->body) : std::make_pair(0, std::string());
    };
    const auto [status, body] = set(
        R"({"palette": "hue wheel", "hue": 12.5, "transparency": true, "mandel_x": -0.5,
            "mandel_escape_limit": 1000, "equation": 2, "cycle_offset": "-90"})");
    ASSERT_EQ(status, 200) << body;
    const json state = json::parse(body);
    const auto value = [&](const char* name) {
        for (const json& p : state["params"]) {
            if (p["name"] == name) return p["value"];
        }
        return json();
    };
    EXPECT_EQ(value("palette"), 2);
    EXPECT_EQ(value("hue"), 12.5);
    EXPECT_EQ(value("transparency"), true);
    EXPECT_EQ(value("mandel_x"), -0.5);
    EXPECT_EQ(value("equation"), 2);
    EXPECT_EQ(value("cycle_offset"), -90.0);
    // Every value that differs from the registered one, exactly, in index order.
    EXPECT_EQ(state["command"],
              "zelvane render --size 64x36 --param equation=2 --param mandel_x=-0.5 --param "
              "mandel_escape_limit=1000 "
              "--param transparency=on --param palette=2 --param hue=12.5 "
              "--param cycle_offset=-90");

    // One line that names the value refused; the reasons are those of --param.
    struct Refused {
        const char* body;
        const char* starts;
    };
    const Refused refused[] = {
        {R"({"hue": 40, "palette": "nope"})", "palette: 'nope' "},
        {R"({"hue": 40, "mandel_magnification": 100.5})", "mandel_magnification: '100.5' "},
        {R"({"hue": 40, "zoom": 1})", "no parameter named 'zoom'"},
        {R"({"mandel_group": 1})", "mandel_group: "},
        {R"({"overlay": null})", "overlay: takes a number, a string, true or false\n"},
        {R"({"overlay": "maybe"})", "overlay: 'maybe' "},
        {R"([1, 2])", "the body must be a JSON object of parameter names and values\n"},
        {R"({"hue": )", "the body must be a JSON object of parameter names and values\n"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.body);
        const auto [s, b] = set(r.body);
        EXPECT_EQ(s, 400);
        EXPECT_EQ(b.rfind(r.starts, 0), 0u) << b;
        EXPECT_EQ(b.find('\n'), b.size() - 1) << b;
    }
    EXPECT_EQ(rig.State(), state);  // nothing of a refused request stayed
}

TEST(ViewServer, FramesAreTheFramesOfRender) {
    const fs::path dir = fs::temp_directory_path() / ("zelvane_view_" + std::to_string(getpid()));
    fs::create_directories(dir);
    ViewRig rig;
    const auto res = rig.Client().Post(
        "/api/params", R"({"palette": 2, "hue": 33.25, "mandel_x": -0.75, "mandel_y": 0.1})",
        "application/json");
    ASSERT_TRUE(res && res->status == 200);
    // The command line the page copies renders the frame the page shows.
    const std::string command = json::parse(res->body)["command"];
    ASSERT_EQ(command.rfind("zelvane render ", 0), 0u);
    const std::string options = command.substr(std::strlen("zelvane render "));
    struct Case {
        const char* query;
        const char* render_options;
        int bits;
        std::uint32_t width;
    };
    const Case cases[] = {
        {"", "", 8, 64},
        {"?depth=16", "--depth 16", 16, 64},
        {"?downsample=1/4", "--downsample 1/4", 8, 16},
        {"?downsample=1/3&depth=16", "--downsample 1/3 --depth 16", 16, 21},
        {"?downsample=1/1&depth=8", "", 8, 64},  // back to the full frame after the drafts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const auto frame = rig.Client().Get((std::string("/api/frame") + c.query).c_str());
        ASSERT_TRUE(frame);
        ASSERT_EQ(frame->status, 200) << frame->body;
        EXPECT_EQ(frame->get_header_value("Content-Type"), "image/png");
        EXPECT_EQ(frame->get_header_value("X-Zelvane-Passes"), "1");
        const fs::path file = dir / "render.png";
        RunLines("render --quiet " + options + " " + c.render_options + " -o '" + file.string() +
                 "'");
        const Pixels shown = DecodePng(frame->body, c.bits);
        EXPECT_EQ(shown.width, c.width);
        EXPECT_FALSE(shown.samples.empty());
        EXPECT_TRUE(shown == DecodePng(ReadFile(file), c.bits));
    }
    // The raw form the page draws: RGBA bytes, rows top to bottom, the same pixels.
    const auto raw = rig.Client().Get("/api/frame?format=rgba&downsample=1/4");
    ASSERT_TRUE(raw);
    ASSERT_EQ(raw->status, 200);
    EXPECT_EQ(raw->get_header_value("X-Zelvane-Size"), "16x9");
    const fs::path file = dir / "render.png";
    RunLines("render --quiet " + options + " --downsample 1/4 -o '" + file.string() + "'");
    const Pixels rendered = DecodePng(ReadFile(file), 8);
    std::vector<std::uint16_t> got;
    for (const unsigned char c : raw->body) got.push_back(c);
    EXPECT_TRUE(got == rendered.samples);
    EXPECT_EQ(got.size(), 16u * 9u * 4u);
    for (const char* query :
         {"?downsample=2/1", "?downsample=0/1", "?downsample=1/65537", "?downsample=half",
          "?downsample=1/100", "?depth=12", "?format=jpeg", "?format=rgba&depth=16"}) {
        SCOPED_TRACE(query);
        const auto frame = rig.Client().Get((std::string("/api/frame") + query).c_str());
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->status, 400);
    }
    fs::remove_all(dir);
}

TEST(ViewServer, SavesUnderNamesOfItsOwn) {
    const fs::path dir =
        fs::temp_directory_path() / ("zelvane_view_save_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    ViewRig rig(dir.string());
    std::vector<std::string> names;
    for (const char* query : {"?depth=16", "", "?file=../../escape.png"}) {
        const auto res =
            rig.Client().Post((std::string("/api/save") + query).c_str(), "", "text/plain");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << res->body;
        names.push_back(json::parse(res->body)["file"]);
    }
    EXPECT_NE(names[0], names[1]);
    EXPECT_NE(names[1], names[2]);
    std::vector<std::string> present;
    for (const auto& e : fs::directory_iterator(dir)) present.push_back(e.path().filename());
    std::sort(present.begin(), present.end());
    std::vector<std::string> expected = names;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(present, expected);
    EXPECT_FALSE(fs::exists(dir.parent_path().parent_path() / "escape.png"));
    const auto frame = rig.Client().Get("/api/frame?depth=16");
    ASSERT_TRUE(frame);
    EXPECT_TRUE(DecodePng(ReadFile(dir / names[0]), 16) == DecodePng(frame->body, 16));
    fs::remove_all(dir);
}

TEST(ViewServer, RefusesForeignHostsAndOrigins) {
    ViewRig rig;
    const std::string own = "127.0.0.1:" + std::to_string(rig.Port());
    struct Case {
        const char* header;
        std::string value;
    };
    const Case cases[] = {
        {"Host", "localhost:" + std::to_string(rig.Port())},
        {"Host", "127.0.0.1:" + std::to_string(rig.Port() + 1)},
        {"Host", "attacker.example"},
        {"Host", "127.0.0.1"},
        {"Origin", "http://attacker.example"},
        {"Origin", "http://localhost:" + std::to_string(rig.Port())},
        {"Origin", "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.header) + ": " + c.value);
        const httplib::Headers headers = {{c.header, c.value}};
        for (const auto& res :
             {rig.Client().Get("/api/params", headers), rig.Client().Get("/", headers),
              rig.Client().Post("/api/params", headers, R"({"hue": 90})", "application/json"),
              rig.Client().Post("/api/events", headers, "key 0x8000002E\n", "text/plain")}) {
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, 403);
        }
    }
    // Nothing of the refused writes arrived; the server's own origin may write.
    const json state = rig.State();
    EXPECT_EQ(state["command"], "zelvane render --size 64x36");
    const auto res = rig.Client().Post("/api/params", {{"Origin", "http://" + own}},
                                       R"({"hue": 90})", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // The page itself is served to its own host.
    const auto page = rig.Client().Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("<html"), std::string::npos);
}

TEST(ViewServer, CapsBodies) {
    ViewRig rig;
    std::string script;
    while (script.size() <= ViewLimits::kBody) script += "key 0x8000002E\n";
    const auto res = rig.Client().Post("/api/events", script, "text/plain");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 413);
    EXPECT_EQ(rig.Events("")["params"][2], "mandel_magnification=0");
}

TEST(ViewServer, ConcurrentRequestsAreServedOneAtATime) {
    // Eight clients at once, each panning by one pixel ten times and fetching frames between:
    // the result is that of the eighty pans in a row, as `zelvane interact` plays them.
    ViewRig rig;
    constexpr int kClients = 8;
    constexpr int kPans = 10;
    std::vector<std::thread> clients;
    std::vector<int> bad(kClients, 0);
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", rig.Port());
            client.set_read_timeout(60, 0);
            client.set_bearer_token_auth(kToken);
            for (int i = 0; i < kPans; ++i) {
                const auto e = client.Post("/api/events", "key 43 mod=200\n", "text/plain");
                const auto f = client.Get(i % 2 ? "/api/frame?downsample=1/2" : "/api/frame");
                if (!e || e->status != 200 || !f || f->status != 200) ++bad[c];
            }
        });
    }
    for (std::thread& t : clients) t.join();
    EXPECT_EQ(bad, std::vector<int>(kClients, 0));
    std::string script;
    for (int i = 0; i < kClients * kPans; ++i) script += "key 43 mod=200\n";
    const std::vector<std::string> printed =
        RunLines("interact --size 64x36 --print-params --script -", script);
    EXPECT_EQ(Lines(rig.Events("")["params"]), printed);
}

TEST(ViewServer, ShutdownLeavesNothingOfTheModule) {
    const fs::path dir =
        fs::temp_directory_path() / ("zelvane_view_end_" + std::to_string(getpid()));
    fs::create_directories(dir);
    ViewRig rig(dir.string());
    ASSERT_TRUE(rig.Client().Post("/api/params", R"({"palette": 5})", "application/json"));
    rig.Events("tool arrow\nclick 30 10 mod=800\ndrag 30 10\ndraw\n");  // an orbit buffer
    ASSERT_TRUE(rig.Client().Get("/api/frame?downsample=1/2&depth=16"));
    ASSERT_TRUE(rig.Client().Post("/api/save?depth=16", "", "text/plain"));
    EXPECT_EQ(rig.Shutdown(), "");
    fs::remove_all(dir);
}

// A Stop that comes before the server has begun to serve, as a Ctrl-C or a TERM right after the
// view printed its address: Serve still returns. It used to serve on for good (the web server's
// own stop does nothing until its accept loop runs), and `zelvane view` hung in its teardown.
TEST(ViewServer, AStopBeforeServingBeginsEndsIt) {
    RenderOptions o;
    o.width = 16;
    o.height = 9;
    RenderSession session;
    std::string error;
    ASSERT_TRUE(session.Open(ZELVANE_MODULE_PATH, o, nullptr, &error)) << error;
    ViewSettings settings;
    settings.render_options = " --size 16x9";
    // Stopped before Serve is called, and at once after the thread that serves is started,
    // which is nearly always before its loop runs.
    for (int attempt = 0; attempt < 21; ++attempt) {
        const bool before_serve = attempt == 0;
        SCOPED_TRACE(before_serve ? "before Serve" : "attempt " + std::to_string(attempt));
        ViewServer server(session, o, settings);
        ASSERT_TRUE(server.Bind(0, &error)) << error;
        if (before_serve) server.Stop();
        std::future<bool> served = std::async(std::launch::async, [&] { return server.Serve(); });
        if (!before_serve) server.Stop();
        if (served.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            ADD_FAILURE() << "Serve went on after Stop";
            while (served.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
                server.Stop();  // once it serves, a Stop ends it
            }
            break;
        }
        EXPECT_TRUE(served.get());
    }
    EXPECT_TRUE(session.Close(&error)) << error;
}

// The body of a GET that must answer 200.
std::string Body(httplib::Client& client, const std::string& path) {
    const auto res = client.Get(path.c_str());
    EXPECT_TRUE(res);
    if (!res) return {};
    EXPECT_EQ(res->status, 200) << path << ": " << res->body;
    return res->body;
}

std::string RenderedPixels(const std::string& options, int bits = 8) {
    const fs::path file =
        fs::temp_directory_path() / ("zelvane_view_jobs_" + std::to_string(getpid()) + ".png");
    RunLines("render --quiet " + options + " -o '" + file.string() + "'");
    const Pixels p = DecodePng(ReadFile(file), bits);
    fs::remove(file);
    std::string bytes;
    for (const std::uint16_t v : p.samples) {
        if (bits == 16) bytes.push_back(static_cast<char>(v >> 8));
        bytes.push_back(static_cast<char>(v & 0xFF));
    }
    return bytes;
}

// Frames in bands on workers are the frames of one process, byte for byte, for every
// combination of the passes: those that compare neighbouring pixels (Edge Detect at high
// quality, Edge Highlight, the overlay) need the rows beyond each band, which 64x36 cut for 4
// workers (bands of 3 rows, of 1 row in a draft) shows at once when missing.
TEST(ViewServer, FramesOnWorkersAreTheFramesOfOneProcess) {
    struct Case {
        const char* values;
        bool high;
    };
    const Case cases[] = {
        {R"({"edge_highlight": false, "overlay": false})", false},
        {R"({"edge_highlight": true, "overlay": false})", false},
        {R"({"edge_highlight": false, "overlay": true})", false},
        {R"({"edge_highlight": true, "overlay": true, "palette": 5})", false},
        {R"({"oversample_method": 1})", true},
        {R"({"oversample_method": 1, "edge_highlight": true, "overlay": true})", true},
        {R"({"oversample_method": 2, "oversample_factor": 3})", true},
        {R"({"set_choice": 6, "mandel_x": -0.1226, "mandel_y": 0.7449, "overlay": true})", true},
    };
    const char* frames[] = {"/api/frame", "/api/frame?depth=16", "/api/frame?downsample=1/4",
                            "/api/frame?format=rgba&downsample=1/3", "/api/frame?format=rgba"};
    // One rig at a time: every rig's session is the process's current simulated host.
    const auto frames_of = [&](int jobs, bool high) {
        ViewRig rig(".", "", jobs, high);
        EXPECT_EQ(rig.WorkerPids().size(), jobs > 1 ? static_cast<std::size_t>(jobs) : 0u);
        std::vector<std::string> bodies;
        for (const Case& c : cases) {
            if (c.high != high) continue;
            const auto res = rig.Client().Post("/api/params", c.values, "application/json");
            EXPECT_TRUE(res && res->status == 200) << c.values;
            // Values an event wrote, past the range --param takes, reach the workers as they
            // are.
            rig.Events("key 0x8000002E\nkey 43 mod=200\n");
            // PNG files by their pixels: with workers the page's PNG is compressed in bands.
            for (const char* frame : frames) {
                const std::string body = Body(rig.Client(), frame);
                const bool png = std::string(frame).find("rgba") == std::string::npos;
                const int bits = std::string(frame).find("depth=16") != std::string::npos ? 16 : 8;
                if (!png) {
                    bodies.push_back(body);
                    continue;
                }
                const Pixels p = DecodePng(body, bits);
                EXPECT_FALSE(p.samples.empty()) << frame;
                bodies.emplace_back(reinterpret_cast<const char*>(p.samples.data()),
                                    p.samples.size() * sizeof p.samples[0]);
            }
        }
        return bodies;
    };
    for (const bool high : {false, true}) {
        SCOPED_TRACE(high ? "high quality" : "low quality");
        const std::vector<std::string> one = frames_of(1, high);
        const std::vector<std::string> four = frames_of(4, high);
        ASSERT_EQ(one.size(), four.size());
        for (std::size_t i = 0; i < one.size(); ++i) {
            EXPECT_TRUE(one[i] == four[i])
                << "case " << i / std::size(frames) << ", " << frames[i % std::size(frames)];
        }
    }
}

// A draft is `zelvane render` at downsample 1/4, made on the workers as well.
TEST(ViewServer, DraftsOnWorkersAreRendersAtAQuarter) {
    ViewRig rig(".", "", 3);
    const auto res = rig.Client().Post(
        "/api/params",
        R"({"palette": 3, "mandel_x": -0.75, "mandel_y": 0.1, "edge_highlight": true})",
        "application/json");
    ASSERT_TRUE(res && res->status == 200);
    const std::string command = json::parse(res->body)["command"];
    const std::string options = command.substr(std::strlen("zelvane render "));
    EXPECT_EQ(Body(rig.Client(), "/api/frame?format=rgba&downsample=1/4"),
              RenderedPixels(options + " --downsample 1/4"));
    EXPECT_EQ(Body(rig.Client(), "/api/frame?format=rgba"), RenderedPixels(options));
}

// A frame whose values changed while it was being made is dropped when a newer frame is asked
// for: the newer one comes with the new values, and no frame of the old values comes after it.
TEST(ViewServer, AFrameOfOldValuesIsDroppedForANewerOne) {
    ViewRig rig(".", "", 2, true);
    // A slow frame, a second or more: every pixel sampled 256 times near the set's edge, to a
    // high escape limit.
    const auto slow = rig.Client().Post("/api/params",
                                        R"({"oversample_method": 2, "oversample_factor": 16,
                                            "mandel_x": -0.747, "mandel_y": 0.1,
                                            "mandel_magnification": 14,
                                            "mandel_escape_limit": 1000000})",
                                        "application/json");
    ASSERT_TRUE(slow && slow->status == 200);
    const std::uint64_t old_version = json::parse(slow->body)["version"];
    std::future<httplib::Result> first = std::async(std::launch::async, [&] {
        httplib::Client client("127.0.0.1", rig.Port());
        client.set_bearer_token_auth(kToken);
        client.set_read_timeout(120, 0);
        return client.Get("/api/frame");
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const auto fast =
        rig.Client().Post("/api/params", R"({"mandel_escape_limit": 30})", "application/json");
    ASSERT_TRUE(fast && fast->status == 200);
    const std::uint64_t new_version = json::parse(fast->body)["version"];
    ASSERT_GT(new_version, old_version);
    const auto newer = rig.Client().Get("/api/frame?format=rgba");
    ASSERT_TRUE(newer);
    ASSERT_EQ(newer->status, 200) << newer->body;
    EXPECT_EQ(newer->get_header_value("X-Zelvane-Version"), std::to_string(new_version));
    const httplib::Result old = first.get();
    ASSERT_TRUE(old);
    if (old->status == 200) {
        // It began after the newer values were set (a machine slow enough to start it late).
        EXPECT_EQ(old->get_header_value("X-Zelvane-Version"), std::to_string(new_version));
    } else {
        EXPECT_EQ(old->status, 409) << old->body;
    }
    const std::string command = json::parse(fast->body)["command"];
    EXPECT_EQ(newer->body, RenderedPixels(command.substr(std::strlen("zelvane render "))));
    // The workers are still there for the next frame.
    EXPECT_EQ(Body(rig.Client(), "/api/frame?format=rgba"), newer->body);
}

// The arrow tool's inset is `zelvane render` of the Julia set of the point asked for: the
// current palette and escape limits, the Julia group's registered view, no overlay.
TEST(ViewServer, TheJuliaInsetIsTheRenderOfTheJuliaSetOfItsPoint) {
    for (const int jobs : {1, 3}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        ViewRig rig(".", "", jobs);
        const auto res = rig.Client().Post(
            "/api/params",
            R"({"palette": 2, "hue": 40, "overlay": true, "julia_x": 0.5, "julia_magnification": 3})",
            "application/json");
        ASSERT_TRUE(res && res->status == 200);
        const auto inset = rig.Client().Get("/api/julia?c=-0.1226,0.7449&format=rgba");
        ASSERT_TRUE(inset);
        ASSERT_EQ(inset->status, 200) << inset->body;
        EXPECT_EQ(inset->get_header_value("X-Zelvane-Julia"), "-0.1226,0.7449");
        EXPECT_EQ(inset->get_header_value("X-Zelvane-Size"), "64x36");
        EXPECT_EQ(inset->body, RenderedPixels("--size 64x36 --palette 2 --param hue=40 --set julia "
                                              "--param mandel_x=-0.1226 --param mandel_y=0.7449"));
        // The view's own values are as they were.
        const json state = rig.State();
        EXPECT_EQ(state["version"], json::parse(res->body)["version"]);
        EXPECT_EQ(Body(rig.Client(), "/api/frame?format=rgba"),
                  RenderedPixels("--size 64x36 --palette 2 --param hue=40 --param overlay=on "
                                 "--param julia_x=0.5 --param julia_magnification=3"));
        for (const char* bad : {"/api/julia", "/api/julia?c=1", "/api/julia?c=a,b",
                                "/api/julia?c=1,nan", "/api/julia?c=0,0&format=jpeg"}) {
            SCOPED_TRACE(bad);
            const auto refused = rig.Client().Get(bad);
            ASSERT_TRUE(refused);
            EXPECT_EQ(refused->status, 400);
        }
    }
}

// The workers end with the view: none is left once it has stopped.
TEST(ViewServer, WorkersEndWithTheView) {
    ViewRig rig(".", "", 3);
    const std::vector<int> pids = rig.WorkerPids();
    ASSERT_EQ(pids.size(), 3u);
    Body(rig.Client(), "/api/frame");
    for (const int pid : pids) EXPECT_EQ(kill(pid, 0), 0) << pid;
    EXPECT_EQ(rig.Shutdown(), "");
    for (const int pid : pids) EXPECT_NE(kill(pid, 0), 0) << pid;  // reaped: no such process
}

// A 16-bit frame keeps its 16 bits on the page, in bands as an 8-bit one (the pixels of every
// cut are checked with the encoder, in imageio's tests).
TEST(ViewServer, PagePngOfA16BitFrameKeepsItsDepth) {
    ArgbImage deep;
    deep.width = 3;
    deep.height = 70;
    deep.deep = true;
    deep.bytes.resize(static_cast<std::size_t>(deep.width) * deep.height * 8);
    for (std::size_t i = 0; i < deep.bytes.size(); ++i) {
        deep.bytes[i] = static_cast<unsigned char>(i * 37 % 128);
    }
    std::vector<unsigned char> png;
    std::string error;
    ASSERT_TRUE(EncodeFramePng(deep, 2, &png, &error)) << error;
    const Pixels p = DecodePng(std::string(png.begin(), png.end()), 16);
    EXPECT_EQ(p.width, 3u);
    EXPECT_EQ(p.samples.size(), static_cast<std::size_t>(deep.width) * deep.height * 4);
}

}  // namespace
}  // namespace zv::tools

namespace zv::tools {
namespace {

// A slider's value in a state document.
double SliderValue(const json& state, const std::string& name) {
    for (const json& p : state["params"]) {
        if (p["name"] == name) return p["value"].get<double>();
    }
    ADD_FAILURE() << "no parameter " << name;
    return 0;
}

// A directory of its own under the temporary one, removed at the end of the test.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& what)
        : path_(fs::temp_directory_path() /
                ("zelvane_view_" + what + "_" + std::to_string(getpid()))) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~ScratchDir() { fs::remove_all(path_); }
    const fs::path& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

// An .argb file as RGBA bytes, the form of GET /api/frame?format=rgba.
std::string ArgbAsRgba(const std::string& argb) {
    std::string rgba(argb.size(), '\0');
    for (std::size_t i = 0; i + 3 < argb.size(); i += 4) {
        rgba[i] = argb[i + 1];
        rgba[i + 1] = argb[i + 2];
        rgba[i + 2] = argb[i + 3];
        rgba[i + 3] = argb[i];
    }
    return rgba;
}

// The plane point at layer position (u, v) of a 64x36 view, as the module maps it.
std::pair<double, double> PlaneAt(const json& state, double u, double v) {
    const double m = SliderValue(state, "mandel_magnification");
    const double s = std::exp(std::log(1e-17) * ((m + 29) / 129)) * 10000;
    const double re = 64.0 / 36.0 * s;
    const double x = SliderValue(state, "mandel_x");
    const double y = SliderValue(state, "mandel_y");
    return {u / 64 * ((x + re) - (x - re)) + (x - re), v / 36 * ((y + s) - (y - s)) + (y - s)};
}

TEST(ViewServer, TheHostsZoomKeepsThePointOrFillsTheRectangle) {
    ViewRig rig;
    struct Case {
        double u, v, by;
    };
    const Case cases[] = {{16, 9, 3}, {60.5, 2.25, 0.5}, {0, 36, -2}, {32, 18, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.u);
        const json before = rig.State();
        const auto [re, im] = PlaneAt(before, c.u, c.v);
        const json after = rig.Post("/api/zoom", json{{"at", {c.u, c.v}}, {"by", c.by}}.dump());
        EXPECT_EQ(SliderValue(after, "mandel_magnification"),
                  SliderValue(before, "mandel_magnification") + c.by);
        const auto [re2, im2] = PlaneAt(after, c.u, c.v);
        // The point under the pointer stays within a ten-thousandth of a pixel.
        const double pixel =
            2 *
            std::exp(std::log(1e-17) * ((SliderValue(after, "mandel_magnification") + 29) / 129)) *
            10000 / 36;
        EXPECT_LT(std::fabs(re2 - re), pixel * 1e-4);
        EXPECT_LT(std::fabs(im2 - im), pixel * 1e-4);
        EXPECT_EQ(after["version"], before["version"].get<int>() + 1);
    }
    // A rectangle half the layer's size, off the middle: its centre becomes the view's centre,
    // and the view is twice as magnified (ln 2 / (ln(1e17) / 129) units more).
    const json before = rig.State();
    const auto [re, im] = PlaneAt(before, 24, 13.5);
    const json after = rig.Post("/api/zoom", R"({"rect": [40, 22.5, 8, 4.5]})");
    EXPECT_DOUBLE_EQ(SliderValue(after, "mandel_x"), re);
    EXPECT_DOUBLE_EQ(SliderValue(after, "mandel_y"), im);
    EXPECT_NEAR(
        SliderValue(after, "mandel_magnification") - SliderValue(before, "mandel_magnification"),
        std::log(2.0) * 129 / std::log(1e17), 1e-12);
    // A Julia view zooms the Julia group.
    rig.Post("/api/params", R"({"set_choice": "julia"})");
    const json julia = rig.Post("/api/zoom", R"({"at": [32, 18], "by": 3})");
    EXPECT_EQ(SliderValue(julia, "julia_magnification"), 3);
    EXPECT_EQ(SliderValue(julia, "mandel_magnification"),
              SliderValue(after, "mandel_magnification"));
    for (const char* bad :
         {"", "[]", R"({"at": [1, 2]})", R"({"at": [1], "by": 1})", R"({"at": [1, 2], "by": 200})",
          R"({"at": ["1", 2], "by": 1})", R"({"rect": [1, 2, 3]})", R"({"rect": [1, 2, 1, 9]})",
          R"({"at": [1, 2], "by": 1, "rect": [0, 0, 9, 9]})"}) {
        SCOPED_TRACE(bad);
        rig.Post("/api/zoom", bad, 400);
    }
    EXPECT_EQ(SliderValue(rig.State(), "julia_magnification"), 3);  // nothing refused changed
}

TEST(ViewServer, TheHistoryOutlivesThePageAndStepsBackAndForth) {
    ViewRig rig;
    EXPECT_EQ(rig.State()["history"], (json{{"undo", 0}, {"redo", 0}}));
    rig.Post("/api/params", R"({"palette": 2})");
    rig.Post("/api/history/commit", "");
    rig.Post("/api/params", R"({"hue": 90})");
    rig.Post("/api/params", R"({"hue": 120})");  // one step of two changes, not committed yet
    EXPECT_EQ(rig.State()["history"], (json{{"undo", 2}, {"redo", 0}}));
    // A reload is a new page on the same server: another client sees the same history.
    httplib::Client reloaded("127.0.0.1", rig.Port());
    reloaded.set_bearer_token_auth(kToken);
    const auto res = reloaded.Post("/api/history/undo", "", "application/json");
    ASSERT_TRUE(res && res->status == 200);
    const json undone = json::parse(res->body);
    EXPECT_EQ(SliderValue(undone, "hue"), 0);
    EXPECT_EQ(undone["history"], (json{{"undo", 1}, {"redo", 1}}));
    const json back = rig.Post("/api/history/undo", "");
    EXPECT_EQ(back["command"], "zelvane render --size 64x36");
    rig.Post("/api/history/undo", "", 409);
    EXPECT_EQ(SliderValue(rig.Post("/api/history/redo", ""), "hue"), 0);
    EXPECT_EQ(SliderValue(rig.Post("/api/history/redo", ""), "hue"), 120);
    rig.Post("/api/history/redo", "", 409);
    // A new change after an undo drops the steps redo would have taken.
    rig.Post("/api/history/undo", "");
    rig.Post("/api/params", R"({"palette": 3})");
    EXPECT_EQ(rig.Post("/api/history/commit", "")["history"], (json{{"undo", 2}, {"redo", 0}}));
    rig.Post("/api/history/redo", "", 409);
}

TEST(ViewServer, TheAnimationOfTheWayEndsOnTheViewsFrame) {
    ScratchDir dir("animation");
    ViewRig rig;
    rig.Post("/api/zoom", R"({"at": [20, 12], "by": 3})");
    rig.Post("/api/history/commit", "");
    rig.Post("/api/params", R"({"palette": "hue", "hue": 45.5})");
    rig.Post("/api/history/commit", "");
    rig.Events("tool 7\nclick 30 10\ndrag 26 14\ndrag 22 15 last\n");  // not committed: still shown
    const auto res = rig.Client().Get("/api/animation?seconds=0.5&fps=8");
    ASSERT_TRUE(res && res->status == 200) << (res ? res->body : "");
    const json answer = json::parse(res->body);
    const auto args = answer["args"].get<std::vector<std::string>>();
    EXPECT_EQ(answer["frames"], 4);
    EXPECT_EQ(answer["command"].get<std::string>().rfind("zelvane animate --size 64x36 ", 0), 0u);
    EXPECT_NE(answer["pipe"].get<std::string>().find(
                  " --raw-video | ffmpeg -f rawvideo -pix_fmt rgba -video_size 64x36 "
                  "-framerate 8 -i - "),
              std::string::npos);
    EXPECT_EQ(std::count(args.begin(), args.end(), "-o"), 0);
    // Three states and the current values: a key for each at frames 0 to 3 of each parameter
    // that moves, eased in at the start and out into the last key, which takes none.
    const auto has = [&](const std::string& word) {
        return std::find(args.begin(), args.end(), word) != args.end();
    };
    EXPECT_TRUE(has("0:mandel_magnification=0:ease-in"));
    EXPECT_TRUE(has("3:mandel_magnification=3"));
    EXPECT_TRUE(has("3:palette=2"));
    EXPECT_TRUE(has("3:hue=45.5"));
    std::string words;
    for (const std::string& a : args) words += " '" + a + "'";
    RunLines("animate --quiet" + words + " --frame-range 3-3 -o '" + (dir / "f_%d.argb") + "'");
    EXPECT_EQ(ArgbAsRgba(ReadFile(dir / "f_3.argb")), rig.RawFrame());

    for (const char* bad : {"?seconds=0", "?fps=-1", "?seconds=x", "?seconds=100000&fps=100",
                            "?seconds=0.01&fps=10"}) {
        SCOPED_TRACE(bad);
        const auto refused = rig.Client().Get((std::string("/api/animation") + bad).c_str());
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 400);
    }
}

TEST(ViewServer, PlacesAreSavedListedUsedByRenderAndDeleted) {
    ScratchDir config("presets");
    const std::string dir = config / "zelvane/presets";
    ViewRig rig(".", dir);
    rig.Post("/api/params", R"({"mandel_x": -0.743643887, "mandel_y": 0.131825904,
                                "mandel_magnification": 9.25, "palette": "hue", "hue": 12.5})");
    const json saved =
        rig.Post("/api/presets", R"({"name": "my-spiral", "description": "The spiral"})", 201);
    EXPECT_EQ(saved["file"], dir + "/my-spiral.preset");
    // render --preset makes the pixels the view shows.
    RunLines("render --quiet --size 64x36 --preset my-spiral -o '" + (config / "r.argb") + "'", "",
             "XDG_CONFIG_HOME='" + config.Path().string() + "' ");
    EXPECT_EQ(ArgbAsRgba(ReadFile(config / "r.argb")), rig.RawFrame());

    struct Refusal {
        const char* body;
        int status;
        const char* said;
    };
    const Refusal refusals[] = {
        {R"({"name": "my-spiral"})", 409, "exists already"},
        {R"({"name": "My Spiral"})", 400, "lower-case letters"},
        {R"({"name": "../escape"})", 400, "lower-case letters"},
        {R"({"name": ""})", 400, "lower-case letters"},
        {R"({"name": "julia-rabbit"})", 400, "built-in preset"},
        {R"({"name": "juliarabbit"})", 400, "built-in preset"},
        {R"({"name": "two", "description": "line\nbreak"})", 400, "one line"},
        {R"({"description": "no name"})", 400, "the body is"},
        {R"({"name": 7})", 400, "the body is"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.body);
        const json said = rig.Post("/api/presets", r.body, r.status);
        EXPECT_NE(said.get<std::string>().find(r.said), std::string::npos) << said;
    }
    // The refused save over my-spiral left it whole; asked to, a save writes over it.
    rig.Post("/api/params", R"({"hue": 200})");
    EXPECT_NE(ReadFile(dir + "/my-spiral.preset").find("hue=12.5\n"), std::string::npos);
    rig.Post("/api/presets", R"({"name": "my-spiral", "replace": true})", 201);
    EXPECT_NE(ReadFile(dir + "/my-spiral.preset").find("hue=200\n"), std::string::npos);

    // The list: the gallery, then the user's; a damaged file is named, the others still listed.
    std::ofstream(dir + "/broken.preset") << "# zelvane preset\nmandel_x\n";
    const auto listed = rig.Client().Get("/api/presets");
    ASSERT_TRUE(listed && listed->status == 200);
    const json list = json::parse(listed->body);
    const json& presets = list["presets"];
    EXPECT_EQ(presets.front()["name"], "seahorse-valley");
    EXPECT_EQ(presets.back()["name"], "my-spiral");
    EXPECT_EQ(presets.back()["user"], true);
    EXPECT_EQ(presets.back()["settings"].back(), "hue=200");
    ASSERT_EQ(list["errors"].size(), 1u);
    EXPECT_NE(list["errors"][0].get<std::string>().find("broken.preset': damaged: line 2"),
              std::string::npos)
        << list["errors"];

    const auto gone = rig.Client().Delete("/api/presets/my-spiral");
    ASSERT_TRUE(gone && gone->status == 200);
    EXPECT_FALSE(fs::exists(dir + "/my-spiral.preset"));
    for (const char* name : {"my-spiral", "..", "seahorse-valley"}) {
        SCOPED_TRACE(name);
        const auto again = rig.Client().Delete((std::string("/api/presets/") + name).c_str());
        ASSERT_TRUE(again);
        EXPECT_EQ(again->status, 404);
    }
    EXPECT_TRUE(fs::exists(dir + "/broken.preset"));
}

TEST(ViewServer, AViewWithoutAPresetDirectorySavesNone) {
    ViewRig rig;
    rig.Post("/api/presets", R"({"name": "anything"})", 409);
    const auto listed = rig.Client().Get("/api/presets");
    ASSERT_TRUE(listed && listed->status == 200);
    EXPECT_EQ(json::parse(listed->body)["presets"].size(), static_cast<std::size_t>(kPresetCount));
}

}  // namespace
}  // namespace zv::tools
