// The routes of `zelvane view` that move through places rather than events: the undo history
// kept on the server (/api/history), the host's own zoom (/api/zoom), the user's presets
// (/api/presets) and the way there as an animation (/api/animation). Part of the view server:
// it shares the server's module lock, values version and state document.
#pragma once

#include <httplib.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "session/render_session.h"
#include "view/view_history.h"
#include "view/view_server.h"

namespace zv::tools {

class ViewPlaces {
public:
    // The server's session, options, settings, module lock and values version, all outliving
    // this; state gives the document of GET /api/params (called with the lock held).
    ViewPlaces(RenderSession& session, const RenderOptions& o, const ViewSettings& settings,
               std::mutex& module, std::uint64_t& version, std::function<nlohmann::json()> state);

    void AddRoutes(httplib::Server& http);
    // {"undo": N, "redo": N}: the steps undo and redo would take; with the lock held.
    nlohmann::json HistoryCounts() const;

private:
    ParamValues Values() const;
    // Sets the values, counting a change in the version.
    void SetValues(const ParamValues& values);
    void Answer(httplib::Response& res);

    void PostHistory(const std::string& what, httplib::Response& res);
    void PostZoom(const httplib::Request& req, httplib::Response& res);
    void GetPresets(httplib::Response& res);
    void PostPreset(const httplib::Request& req, httplib::Response& res);
    void DeletePreset(const std::string& name, httplib::Response& res);
    void GetAnimation(const httplib::Request& req, httplib::Response& res);

    RenderSession& session_;
    const RenderOptions& o_;
    const ViewSettings& settings_;
    std::mutex& module_;
    std::uint64_t& version_;
    std::function<nlohmann::json()> state_;
    ViewHistory history_;
};

}  // namespace zv::tools
