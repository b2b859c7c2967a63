// Quoting text from the user or a file in a message, so that no byte of it reaches the terminal
// as anything but a visible character.
#pragma once

#include <string>
#include <string_view>

namespace zv::tools {

// The text in single quotes, with every byte that a terminal would not show as a character of
// its own (controls, bytes that are not UTF-8, marks that turn or hide text) written as \xHH,
// and a quote or backslash inside it escaped with a backslash.
std::string Quoted(std::string_view text);

// The text as one word of a POSIX shell's command line: as it is when it holds only letters,
// digits and -_./=:,+, else in single quotes with each quote in it written '\''.
std::string ShellWord(std::string_view text);

}  // namespace zv::tools
