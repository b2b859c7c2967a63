// The secret of one `zelvane view`: made at start (or given by the environment for scripts),
// printed in the address, and asked of every request, so that other accounts on the machine,
// which reach the loopback address too, cannot drive the view. A request carries it in the query
// (?token=T), as a bearer (Authorization: Bearer T), or in the cookie that the server sets on a
// request with the query form, which the page's own requests then send by themselves.
#pragma once

#include <httplib.h>

#include <string>

namespace zv::tools {

// The environment variable a script sets to choose the token.
inline constexpr char kViewTokenVariable[] = "ZELVANE_VIEW_TOKEN";

// `given` when not null (16 to 256 of A-Z a-z 0-9 - . _ ~), else 32 hexadecimal digits from the
// system's random source. False with a one-line reason.
bool MakeViewToken(const char* given, std::string* token, std::string* error);

class TokenCheck {
public:
    TokenCheck() = default;
    // Cookies are the host's, whatever the port: each view names its own after its port.
    TokenCheck(std::string token, int port);

    // Whether the request carries the token in any of its three forms.
    bool Admits(const httplib::Request& req) const;
    // On an answer to a request that had the token in its query: the cookie that carries it
    // from then on (HttpOnly, SameSite=Strict, for this server's paths).
    void Remember(const httplib::Request& req, httplib::Response& res) const;

private:
    bool Matches(const std::string& text) const;

    std::string token_;
    std::string cookie_;
};

}  // namespace zv::tools
