// Making the view's token and finding it in a request.
#include "view/view_token.h"

#include <cstdio>
#include <cstring>
#include <random>
#include <string_view>

#include "text/quoted.h"

namespace zv::tools {
namespace {

// Both bounds are inclusive and count characters; the 32 digits of a drawn token fall within them
// too.
constexpr std::size_t kGivenMin = 16;
constexpr std::size_t kGivenMax = 256;

// None of these needs escaping in a URL's query or ends a cookie's value, so the token reads the
// same in all three forms.
bool IsTokenChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

bool MakeViewToken(const char* given, std::string* token, std::string* error) {
    // A variable that is set but empty is refused for its length, not treated as unset.
    if (given != nullptr) {
        const std::string_view t(given);
        bool plain = true;
        for (const char c : t) plain = plain && IsTokenChar(c);
        if (t.size() < kGivenMin || t.size() > kGivenMax || !plain) {
            *error = std::string(kViewTokenVariable) + " " + Quoted(t) + " is not " +
                     std::to_string(kGivenMin) + " to " + std::to_string(kGivenMax) +
                     " of the characters A-Z a-z 0-9 - . _ ~";
            return false;
        }
        *token = t;
        return true;
    }
    // The random device may throw on construction or on a draw; either becomes a false return, and
    // *token may then be empty or partly filled.
    try {
        std::random_device source;
        token->clear();
        for (int i = 0; i < 4; ++i) {
            // Eight digits and the terminator. Zero padding keeps the length fixed: a draw of 0x2a
            // gives 0000002a, so four draws make 32 digits.
            char part[9];
            std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(source()));
            *token += part;
        }
    } catch (const std::exception& e) {
        *error = std::string("cannot draw a token from the system's random source: ") + e.what();
        return false;
    }
    return true;
}

TokenCheck::TokenCheck(std::string token, int port)
    : token_(std::move(token)), cookie_("zelvane-view-" + std::to_string(port)) {}

// Compares every byte whatever the first difference, so that the time taken tells nothing.
bool TokenCheck::Matches(const std::string& text) const {
    // Without this test an empty text would equal the empty token of a default-constructed check.
    if (token_.empty() || text.size() != token_.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A differing bit stays set: 'a' (0x61) against 'c' (0x63) leaves 0x02, which no later
        // byte can clear.
        diff |= static_cast<unsigned char>(text[i] ^ token_[i]);
    }
    return diff == 0;
}

bool TokenCheck::Admits(const httplib::Request& req) const {
    // A wrong token here does not refuse the request; the other two forms are still tried.
    if (req.has_param("token") && Matches(req.get_param_value("token"))) return true;
    static constexpr std::string_view kBearer = "Bearer ";
    const std::string auth = req.get_header_value("Authorization");
    if (auth.size() > kBearer.size() && auth.compare(0, kBearer.size(), kBearer) == 0 &&
        Matches(auth.substr(kBearer.size()))) {
        return true;
    }
    // Cookie: NAME=VALUE; NAME=VALUE ... in any of the request's Cookie headers.
    const std::size_t count = req.get_header_value_count("Cookie");
    for (std::size_t i = 0; i < count; ++i) {
        const std::string header = req.get_header_value("Cookie", i);
        std::string_view rest = header;
        // For "a=1; zelvane-view-8080=T" the first round takes "a=1", the second "
        // zelvane-view-8080=T", whose leading space is then stripped.
        while (!rest.empty()) {
            const std::size_t semi = rest.find(';');
            std::string_view pair = rest.substr(0, semi);
            rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
            while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
            const std::size_t eq = pair.find('=');
            if (eq != std::string_view::npos && pair.substr(0, eq) == cookie_ &&
                Matches(std::string(pair.substr(eq + 1)))) {
                // A cookie of the right name with a wrong value does not end the search, so an old
                // one cannot hide the current one.
                return true;
            }
        }
    }
    return false;
}

void TokenCheck::Remember(const httplib::Request& req, httplib::Response& res) const {
    // A request admitted by bearer or cookie gets no new cookie.
    if (!req.has_param("token") || !Matches(req.get_param_value("token"))) return;
    res.set_header("Set-Cookie", cookie_ + "=" + token_ + "; Path=/; HttpOnly; SameSite=Strict");
}

}  // namespace zv::tools
