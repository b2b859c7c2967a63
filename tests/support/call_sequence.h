// The simulated host's call log as lines, for tests that compare it with a sequence written out
// by hand: "AcquireSuite PF Color16 Suite 1", "NewWorld reference", "LockHandle instance",
// "LoadLocalizedString 0029", "strcpy Zelvane could not be initialized.", "PathMoveTo 200 150",
// "FillRect output 3 -3 4 8 colour 1 0 0 0" (rectangle left, top, right, bottom; colour alpha,
// red, green, blue).
// Subjects print by the names a test gives them; the images and handles it has not named are
// named in the order they first appear, from the test's list of roles, or "image1", "handle1".
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "sim/call_log.h"

namespace zv::test {

class CallNames {
public:
    CallNames() = default;
    // Roles for the images (records given to NewWorld) and the handles (made by NewHandle) that
    // are not named, in the order they appear.
    CallNames(std::vector<std::string> images, std::vector<std::string> handles)
        : image_roles_(std::move(images)), handle_roles_(std::move(handles)) {}

    void Name(const void* subject, std::string name) { names_[subject] = std::move(name); }
    // The subject's name; an unnamed image or handle takes the next role.
    std::string Of(const void* subject, bool image);

private:
    std::map<const void*, std::string> names_;
    std::vector<std::string> image_roles_, handle_roles_;
    std::size_t images_ = 0, handles_ = 0;
};

// One line per logged call, in order; calls of the kinds in `skip` are left out.
std::vector<std::string> Lines(const sim::CallLog& log, CallNames& names,
                               std::initializer_list<sim::HostCall> skip = {});
inline std::vector<std::string> Lines(const sim::CallLog& log) {
    CallNames names;
    return Lines(log, names);
}

// Where two sequences part: "" when they are equal, else the first position that differs with
// the lines on both sides, for a failure message that long sequences do not bury.
std::string FirstDifference(const std::vector<std::string>& got,
                            const std::vector<std::string>& want);

// The lines of `lines` that start with one of the prefixes, in order.
std::vector<std::string> Only(const std::vector<std::string>& lines,
                              std::initializer_list<std::string> prefixes);

}  // namespace zv::test
