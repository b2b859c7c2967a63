// The view's fuzz session: a fresh server over the one instance for each input, its values back
// at their defaults, the answers checked, and the saves cleared away.
#include "fuzz/view_requests.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "session/render_session.h"
#include "view/view_server.h"

namespace zv::fuzz {
namespace {

constexpr char kToken[] = "fuzz-view-token-0123456789";

struct ViewWorld {
    tools::RenderOptions o;
    tools::RenderSession session;
    std::filesystem::path save_dir;
};

ViewWorld*& World() {
    static ViewWorld* world = nullptr;
    return world;
}

std::string Framed(const std::string& method, const std::string& target, const std::string& body) {
    return method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1:0\r\nAuthorization: Bearer " +
           kToken + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The bytes of a query as a request line may carry them: '&', '=' and the characters of names
// and numbers as they are, every other byte %XX, which the server decodes back to the byte.
std::string QueryOf(const std::string& bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string q;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
            (c != 0 && std::strchr("&=,/.-_", c) != nullptr)) {
            q += c;
        } else {
            q += '%';
            q += kHex[u >> 4];
            q += kHex[u & 15];
        }
    }
    return q;
}

// The request the input makes, and whether it is one well-framed request.
std::string RequestOf(std::string_view input, bool* framed) {
    const unsigned form = input.empty() ? 0 : static_cast<unsigned char>(input[0]) % 5;
    const std::string rest(input.empty() ? input : input.substr(1));
    *framed = form != 0;
    switch (form) {
        case 4: {
            // The places' routes: a byte picks one, the rest is its body (or query).
            static const char* const kRoutes[] = {"/api/zoom",         "/api/history/commit",
                                                  "/api/history/undo", "/api/history/redo",
                                                  "/api/presets",      "/api/animation"};
            const std::size_t pick =
                rest.empty() ? 0 : static_cast<unsigned char>(rest[0]) % std::size(kRoutes);
            const std::string body = rest.empty() ? "" : rest.substr(1);
            if (pick == std::size(kRoutes) - 1) {
                return Framed("GET", std::string(kRoutes[pick]) + "?" + QueryOf(body), "");
            }
            return Framed("POST", kRoutes[pick], body);
        }
        case 1:
            return Framed("GET", "/api/frame?" + QueryOf(rest), "");
        case 2:
            return Framed("POST", "/api/params", rest);
        case 3: {
            const std::size_t nl = rest.find('\n');
            const std::string query = rest.substr(0, nl);
            const std::string script = nl == std::string::npos ? "" : rest.substr(nl + 1);
            return Framed("POST", "/api/events?" + QueryOf(query), script);
        }
        default:
            return rest;
    }
}

// Checks the answers one by one; their count in *outcome.
void CheckAnswers(const std::string& bytes, ViewOutcome* outcome) {
    for (std::size_t at = 0; at < bytes.size();) {
        if (bytes.compare(at, 9, "HTTP/1.1 ") != 0) {
            outcome->kept = false;
            outcome->why = "bytes that are not an answer at " + std::to_string(at);
            return;
        }
        const std::size_t end = bytes.find("\r\n\r\n", at);
        if (end == std::string::npos) {
            outcome->kept = false;
            outcome->why = "an answer without the end of its head";
            return;
        }
        const int status = std::atoi(bytes.c_str() + at + 9);
        const std::string head = bytes.substr(at, end - at);
        at = end + 4;
        if (status == 100) continue;
        ++outcome->answers;
        if (status < 200 || (status >= 500 && status != 501)) {
            outcome->kept = false;
            outcome->why = "status " + std::to_string(status) + ": " + head;
            return;
        }
        const std::size_t length = head.find("\r\nContent-Length: ");
        // An answer to HEAD gives the length of the body it leaves out; no body of the view's
        // begins as an answer does.
        if (length == std::string::npos || at == bytes.size() ||
            bytes.compare(at, 9, "HTTP/1.1 ") == 0) {
            continue;
        }
        const std::size_t n = std::strtoull(head.c_str() + length + 18, nullptr, 10);
        if (n > bytes.size() - at) {
            outcome->kept = false;
            outcome->why = "an answer shorter than its Content-Length";
            return;
        }
        at += n;
    }
}

}  // namespace

bool OpenViewSession(std::string* error) {
    if (World() != nullptr) return true;
    auto world = std::make_unique<ViewWorld>();
    world->o.width = 16;
    world->o.height = 9;
    world->save_dir =
        std::filesystem::temp_directory_path() / ("zelvane-view-fuzz-" + std::to_string(getpid()));
    std::error_code ec;
    std::filesystem::create_directories(world->save_dir, ec);
    if (ec) {
        *error = "cannot make " + world->save_dir.string() + ": " + ec.message();
        return false;
    }
    if (!world->session.Open(ZELVANE_MODULE_PATH, world->o, nullptr, error)) return false;
    World() = world.release();  // for the process: libFuzzer ends it by exit
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(World()->save_dir, ignored);
    });
    return true;
}

ViewOutcome RunViewRequests(const std::uint8_t* data, std::size_t size) {
    ViewWorld& w = *World();
    w.session.ResetParams();
    tools::ViewSettings settings;
    settings.save_dir = w.save_dir.string();
    settings.token = kToken;
    tools::ViewServer server(w.session, w.o, settings);
    bool framed = false;
    const std::string request =
        RequestOf(std::string_view(reinterpret_cast<const char*>(data), size), &framed);
    ViewOutcome outcome;
    CheckAnswers(server.AnswerBytes(request), &outcome);
    if (outcome.kept && framed && outcome.answers != 1) {
        outcome.kept = false;
        outcome.why = std::to_string(outcome.answers) + " answers to one request";
    }
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(w.save_dir, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("zelvane-", 0) != 0 || e.path().extension() != ".png") {
            outcome.kept = false;
            outcome.why = "a file left behind: " + name;
        }
        std::filesystem::remove(e.path(), ec);
    }
    return outcome;
}

}  // namespace zv::fuzz
