// One fuzz input against the command's own parsers, the outside input surface of the tools: the
// options of each subcommand (and what `zelvane render` makes of them), the event scripts of
// `zelvane interact`, the frei0r plug-in's settings strings, `zelvane animate`'s keyframes and
// their tracks, `--param` values against the registered parameters, and decimal numbers.
//
// Input layout: one byte picks the parser, the rest is its text (for options, NUL-separated
// arguments after a byte that picks the subcommand). Besides crashes and sanitizer reports, each
// parser's own contract is checked: what it accepts is what it promises, and a refusal says why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zv::fuzz {

struct ParserOutcome {
    bool kept = true;      // every contract held
    std::string why;       // the contract broken, when not kept
    bool accepted = true;  // the parser took the whole input (every key, every setting)
};

ParserOutcome RunParsers(const std::uint8_t* data, std::size_t size);

// Registers the effect's parameters once for the process (module, parameter setup), so that
// values are checked against the definitions the command uses. False with the reason.
bool LoadParameterDefinitions(std::string* error);

}  // namespace zv::fuzz
