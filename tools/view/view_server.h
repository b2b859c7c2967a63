// The web server of `zelvane view`: a simulated host with one effect instance (a RenderSession)
// behind a JSON API and the page of its composition window. Every request that reaches the
// module runs under one lock, since the module's module-wide state allows one command at a time.
// Listens on the loopback address only, answers only to its own Host and Origin and to requests
// that carry its token (view_token.h), reads requests within caps (view_transport.h), and opens
// no path that a request names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "session/render_session.h"
#include "session/render_settings.h"

namespace zv::tools {

struct ViewSettings {
    std::string save_dir = ".";  // where "Save PNG" writes, under names the server chooses
    // The options of `zelvane render` that the frame's command line repeats (--size, --depth,
    // ...), already quoted for a shell, each with a leading space; empty for none.
    std::string render_options;
    // The same options as words, for the `zelvane animate` arguments of GET /api/animation.
    std::vector<std::string> render_args;
    // Where "Save place" keeps the user's presets (UserPresetDir); empty: the view keeps none.
    std::string preset_dir;
    std::string token;  // the secret every request must carry; none admits no request
};

class ViewServer {
public:
    // The session must be open, with o the options it was opened with; both outlive the server.
    ViewServer(RenderSession& session, const RenderOptions& o, ViewSettings settings);
    ViewServer(const ViewServer&) = delete;
    ViewServer& operator=(const ViewServer&) = delete;
    ~ViewServer();

    // Binds 127.0.0.1 at port (0: a free one). False with a reason in *error.
    bool Bind(int port, std::string* error);
    int Port() const { return port_; }
    // Answers requests until Stop; returns false if it could not serve at all.
    bool Serve();
    // Makes Serve return once the requests under way are answered; from any thread.
    void Stop();

    // The answers to the bytes of one connection whose client sent them and half-closed, as
    // Serve would give them; without Bind the server's address is 127.0.0.1:0. For fuzzing.
    std::string AnswerBytes(const std::string& bytes);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
};

}  // namespace zv::tools
