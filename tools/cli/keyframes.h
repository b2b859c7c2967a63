// Keyframes of `zelvane animate`: parsing "FRAME:NAME=VALUE[:EASE]" and the value of one
// parameter at any frame. Slider and angle tracks move between keys along the easing of the key
// they leave; hold tracks (popups and checkboxes) keep a key's value until the next key. Before
// its first key a track has the first key's value, after its last key the last one's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zv::tools {

// How a value moves from a key to the next one. u is the eased share of the way for t, the
// frame's share of the way (0 at the key, 1 at the next one):
//   Linear     u = t
//   EaseIn     u = t * t                  (starts slowly, arrives at full speed)
//   EaseOut    u = t * (2 - t)            (starts at full speed, arrives slowly)
//   EaseInOut  u = t * t * (3 - 2 * t)    (slow at both keys, fastest half-way, u(1/2) = 1/2)
//   Hold       the key's value until the next key's frame
enum class Ease { Linear, EaseIn, EaseOut, EaseInOut, Hold };

// The name of an ease as --key takes it: linear, ease-in, ease-out, ease-in-out, hold.
const char* EaseName(Ease ease);
// u for t in [0, 1], by the formulas above, evaluated in the order written. Not for Hold.
double Eased(Ease ease, double t);

struct Key {
    std::int64_t frame = 0;  // from 0
    std::string name;        // parameter name, lower case
    std::string value;       // as given
    Ease ease = Ease::Linear;
    bool ease_given = false;  // VALUE ended in :EASE
};

// False with a one-line reason when text is not FRAME:NAME=VALUE[:EASE] with FRAME a whole number
// from 0, NAME and VALUE not empty and EASE one of the names above. No parameter value holds a
// ':', so a VALUE with one must end in an ease.
bool ParseKey(const std::string& text, Key* key, std::string* error);

enum class Motion { Linear, Hold };

class Track {
public:
    Track(std::string name, Motion motion) : name_(std::move(name)), motion_(motion) {}

    // False with a reason for a second key at the same frame, a key of a Linear track whose value
    // is not a finite number, or a key of a Hold track that asks for an ease other than hold.
    bool Add(const Key& key, std::string* error);

    // The value text at frame: a key's own text at its frame and wherever it holds, otherwise
    // (1 - u) * a + u * b, kept between a and b, written exactly (NumberText), u the eased
    // share (Eased with key a's ease) of t, the frame's share of the way from key a to key b.
    // Needs at least one key.
    std::string ValueAt(std::int64_t frame) const;

    const std::string& Name() const { return name_; }

    // A warning when the last key of a moving track asks for an ease: no motion leaves it, so
    // the ease changes nothing (an ease shapes the motion from its key to the next); else "".
    std::string IdleEaseWarning() const;

private:
    struct Point {
        std::int64_t frame;
        std::string text;
        double number;
        Ease ease;
        bool ease_given;
    };
    std::string name_;
    Motion motion_;
    std::vector<Point> points_;  // by frame
};

}  // namespace zv::tools
