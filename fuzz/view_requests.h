// One fuzz input against the view's request handling: the bytes of a connection as the server
// reads them (framing, caps, headers, the token), or a well-framed request whose query, JSON
// body or event lines come from the input, answered by the view's own routes over one effect
// instance at 16x9 with the module loaded once for the process.
//
// Input layout: one byte picks the form, the rest is its text.
//   0  the rest is a connection's bytes, the client half-closed after them
//   1  GET /api/frame with the rest as the query (bytes other than those of names and numbers
//      as %XX, so that the request stays one request and the handler sees the bytes)
//   2  POST /api/params with the rest as the JSON body
//   3  POST /api/events: the rest up to its first newline is the query (as for 1), the lines
//      after it the event script
//   4  a route of the view's places: the next byte picks POST /api/zoom, /api/history/commit,
//      undo or redo, POST /api/presets (the view has no preset directory: nothing is written)
//      or GET /api/animation; the rest is the body (the query for the animation)
// Besides crashes and sanitizer reports, the contract: every answer is a whole HTTP/1.1 answer
// with a status from 200 to 499 or 501 (a transfer coding not read), the well-framed forms get
// exactly one, and no file is left but those the view saved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zv::fuzz {

struct ViewOutcome {
    bool kept = true;
    std::string why;
    int answers = 0;  // answers the server gave
};

// Opens the module and the instance once for the process. False with the reason.
bool OpenViewSession(std::string* error);

ViewOutcome RunViewRequests(const std::uint8_t* data, std::size_t size);

}  // namespace zv::fuzz
