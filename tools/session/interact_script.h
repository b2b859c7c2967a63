// The event script of `zelvane interact`: one event per line, '#' starts a comment.
//   tool arrow|hand|zoom|N     the tool the host reports from then on
//   click X Y [mod=HEX]        a click at window position (X, Y)
//   drag X Y [mod=HEX] [last]  a drag event; `last` ends the drag
//   key CODE [mod=HEX]         a key, CODE decimal or 0x-hexadecimal
//   draw                       a draw event in the composition window
// Parsing reads the whole script before anything is sent, so a bad line sends nothing.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace zv::tools {

struct ScriptEvent {
    enum class Kind { Tool, Click, Drag, Key, Draw };
    Kind kind = Kind::Draw;
    int line = 0;
    std::int32_t tool = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t key = 0;
    std::uint32_t modifiers = 0;
    bool last = false;
};

struct ScriptError {
    int line = 0;
    std::string what;
};

// True with every event in order, or false with the first bad line and what is wrong with it.
bool ParseScript(std::istream& in, std::vector<ScriptEvent>* events, ScriptError* error);

}  // namespace zv::tools
