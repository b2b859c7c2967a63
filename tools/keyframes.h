// Keyframes of `zelvane animate`: parsing "FRAME:NAME=VALUE" and the value of one parameter at
// any frame. Linear tracks (sliders and angles) move in a straight line between keys; hold
// tracks (popups and checkboxes) keep a key's value until the next key. Before its first key a
// track has the first key's value, after its last key the last one's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zv::tools {

struct Key {
    std::int64_t frame = 0;  // from 0
    std::string name;        // parameter name, lower case
    std::string value;       // as given
};

// False with a one-line reason when text is not FRAME:NAME=VALUE with FRAME a whole number from
// 0 and NAME and VALUE not empty.
bool ParseKey(const std::string& text, Key* key, std::string* error);

enum class Motion { Linear, Hold };

class Track {
public:
    Track(std::string name, Motion motion) : name_(std::move(name)), motion_(motion) {}

    // False with a reason for a second key at the same frame, or a linear key whose value is
    // not a finite number.
    bool Add(const Key& key, std::string* error);

    // The value text at frame: a key's own text at its frame and wherever it holds, otherwise
    // (1 - t) * a + t * b, kept between a and b, written with 17 significant digits, t the
    // frame's share of the way from key a to key b. Needs at least one key.
    std::string ValueAt(std::int64_t frame) const;

    const std::string& Name() const { return name_; }

private:
    struct Point {
        std::int64_t frame;
        std::string text;
        double number;
    };
    std::string name_;
    Motion motion_;
    std::vector<Point> points_;  // by frame
};

}  // namespace zv::tools
