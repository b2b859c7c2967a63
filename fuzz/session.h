// One fuzz input played against the module: a fresh simulated host, a frame and host geometry
// chosen by the input, parameter values of any bit pattern, then a sequence of commands,
// interface events, planned host faults and missing records. At the end the session releases
// what the module handed over, as a host would, and checks that nothing is left behind.
//
// Input layout (every read past the end gives 0, so the empty input is the plain lifecycle):
//   header    geometry byte (depth, frame width and height), image layout byte, full-resolution
//             size, downsample x and y, pixel aspect, origin, quality and lifecycle byte
//   values    a count, then (index, value) pairs for the parameter list
//   steps     opcode byte and its operands, until the input ends
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zv::fuzz {

struct Outcome {
    bool clean = true;
    std::string why;            // what was left behind or broken, when not clean
    std::int64_t commands = 0;  // FilterMain calls made
    std::int64_t batches = 0;   // kernel batches run beside the module
};

// Plays one input. Crashes, hangs and sanitizer reports surface as such; everything the host
// can see for itself (live handles, images, suites, paths, caches, bad calls, an unterminated
// message) comes back in the outcome.
Outcome RunSession(const std::uint8_t* data, std::size_t size);

// Loads the module once for the whole process, so that each session's load is cheap.
// False with the reason when the module cannot be loaded.
bool PinModule(std::string* error);

}  // namespace zv::fuzz
