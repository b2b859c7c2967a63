// The parsers' fuzz session: each parser fed the input's text through its public interface,
// and what it accepts held to what its header promises.
#include "fuzz/parsers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#if defined(_WIN32)
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "frei0r_params.h"
#include "session/interact_script.h"
#include "cli/keyframes.h"
#include "cli/options.h"
#include "cli/render_options.h"
#include "session/render_session.h"
#include "cli/subcommand.h"

namespace zv::fuzz {
namespace {

using namespace zv::tools;

// Where the parameters' definitions live: the session that registered them stays open, since
// popup items point into its host.
struct Definitions {
    // Declared before defs, so it is destroyed after them. The unique_ptr can be moved without
    // moving the session itself, so pointers into its host stay good.
    std::unique_ptr<RenderSession> session;
    std::vector<ParamDef> defs;  // entry i is parameter i + 1
};
// One object for the process, built on the first call. Its defs are empty until
// LoadParameterDefinitions has filled them; until then ApplyAndCheck refuses every name.
Definitions& TheDefinitions() {
    static Definitions d;
    return d;
}

// Every subcommand, and whether its options include those of `zelvane render`.
struct SubcommandRow {
    const Subcommand* command;
    bool render_options;
};
// The input byte picks a row by its remainder, so adding, removing or reordering rows changes
// which subcommand a stored input reaches.
const SubcommandRow kSubcommands[] = {
    {&kInfoCommand, false},    {&kRenderCommand, true},  {&kAnimateCommand, true},
    {&kInteractCommand, true}, {&kPresetsCommand, false}, {&kViewCommand, true},
    {&kWorkerCommand, true},
};

// Option parsing writes its usage errors to stderr; thousands a second would bury the
// fuzzer's own report. A crash while silenced still leaves its input in the artifacts.
class StderrSilenced {
public:
    StderrSilenced() {
        // Text already buffered belongs to the real stderr, so it goes out before descriptor 2 is
        // redirected.
        std::fflush(stderr);
#if defined(_WIN32)
        saved_ = _dup(2);
        const int null = _open("NUL", 1);
        if (null >= 0) {
            _dup2(null, 2);
            _close(null);
        }
#else
        saved_ = dup(2);
        // If the null device cannot be opened, descriptor 2 stays as it was and messages still
        // show; parsing goes on either way.
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 2);
            // After dup2, descriptor 2 refers to the null device by itself, so this extra
            // descriptor can go. Left open, one would leak for each input.
            close(null);
        }
#endif
    }
    // Not copyable: two objects holding the same saved_ would each restore and close it.
    StderrSilenced(const StderrSilenced&) = delete;
    StderrSilenced& operator=(const StderrSilenced&) = delete;
    ~StderrSilenced() {
        // Anything still buffered was written while silenced, so it is flushed into the null
        // device before descriptor 2 points back to the real stderr.
        std::fflush(stderr);
        if (saved_ < 0) return;
#if defined(_WIN32)
        _dup2(saved_, 2);
        _close(saved_);
#else
        dup2(saved_, 2);
        close(saved_);
#endif
    }

private:
    int saved_ = -1;
};

// Collects the verdict of one input. Two results are kept apart: a refusal only clears `accepted`
// and is a normal end, while a failed expectation clears `kept`, which makes the fuzz target
// abort.
class Checker {
public:
    ParserOutcome Outcome() const { return outcome_; }

    void Expect(bool held, const std::string& why) {
        // Only the first broken contract is recorded; later ones, often its consequences, do not
        // overwrite the reason.
        if (held || !outcome_.kept) return;
        outcome_.kept = false;
        outcome_.why = why;
    }
    // A refusal says why, in one line that shows the input's bytes only as visible text.
    void Refused(const std::string& parser, const std::string& error) {
        outcome_.accepted = false;
        Expect(!error.empty(), parser + " refused without a reason");
        Expect(std::none_of(error.begin(), error.end(),
                            [](char c) {
                                // Unsigned first: where char is signed, a UTF-8 byte such as 0xC3
                                // would be negative, fall below 0x20 and count as a control byte.
                                const auto b = static_cast<unsigned char>(c);
                                return b < 0x20 || b == 0x7F;
                            }),
               parser + " refused with a control byte in the reason: " + error);
    }
    // A refusal that the parser gives no reason for by its interface.
    void RefusedSilently() { outcome_.accepted = false; }

private:
    ParserOutcome outcome_;
};

// Only the text is lowered, so `tail` must be given in lower case. "a.PNG" with ".png" compares
// from index 5 - 4 = 1 and matches; a text no longer than the tail, such as ".png" alone, does
// not, so an output name needs something before its extension.
bool EndsWithNoCase(const std::string& text, const std::string& tail) {
    if (text.size() <= tail.size()) return false;
    for (std::size_t i = 0; i < tail.size(); ++i) {
        const char c = text[text.size() - tail.size() + i];
        if (std::tolower(static_cast<unsigned char>(c)) != tail[i]) return false;
    }
    return true;
}

void CheckRenderOptions(const Options& options, Checker& check) {
    SessionCommandLine line;
    // A reference into `line`, so the checks below see what ReadSessionLine has filled in.
    const RenderOptions& o = line.render;
    std::string error;
    // Built on the first call and reused, as the rows do not depend on the input.
    static const std::vector<SessionOption> rows =
        SessionRows(ValueOptions(), {OutputOption(), QuietOption()});
    if (!ReadSessionLine(options, rows, &line, &error)) {
        return check.Refused("render options", error);
    }
    check.Expect(o.width >= 1 && o.width <= 32767 && o.height >= 1 && o.height <= 32767,
                 "a size outside 1 to 32767 accepted");
    for (const Rational& r : {o.downsample, o.pixel_aspect}) {
        check.Expect(r.num >= 1 && r.num <= 65536 && r.den >= 1 && r.den <= 65536,
                     "a ratio outside 1 to 65536 accepted");
    }
    // Full alpha depends on the depth: 300 is in range for a deep image, whose full is 32768, and
    // above the 255 of the other.
    check.Expect(!o.alpha_given || o.alpha <= (o.deep ? 32768u : 255u),
                 "an alpha above full accepted");
    check.Expect(!(o.alpha_given && !o.layer_png.empty()), "--alpha and --layer both accepted");
    check.Expect(EndsWithNoCase(o.output, ".png") || EndsWithNoCase(o.output, ".argb"),
                 "an output that is neither .png nor .argb accepted: " + o.output);
    for (const ParamSetting& p : o.params) {
        // Index 0 is how ParamIndexOf says that a name is unknown.
        check.Expect(ParamIndexOf(p.name) != 0, "a parameter name accepted: " + p.name);
    }
}

// Byte 0 picks the subcommand; the rest are its arguments, separated by NUL bytes.
void FuzzOptions(const std::string& text, Checker& check) {
    // The remainder keeps any byte within the table: with its seven rows, byte 8 picks row 1, the
    // render command. An empty text picks row 0.
    const SubcommandRow& pick = kSubcommands[text.empty() ? 0 : static_cast<unsigned char>(text[0]) %
                                                                    std::size(kSubcommands)];
    const Subcommand& command = *pick.command;
    std::vector<std::string> args;
    if (text.size() > 1) {
        std::string arg;
        for (const char c : text.substr(1)) {
            if (c == '\0') {
                args.push_back(arg);
                arg.clear();
            } else {
                arg += c;
            }
        }
        // The last argument has no NUL after it, so it is added here. A trailing NUL therefore
        // gives one more, empty argument: after the picking byte, "a", NUL gives "a" and "".
        args.push_back(arg);
    }
    std::vector<char*> argv;
    // The pointers lead into the strings of `args`, which must not change or grow from here until
    // parsing is over. The closing null pointer follows the argv convention and is not in the
    // count passed on.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    bool help = false;
    std::optional<Options> options;
    {
        // The inner block ends the silence as soon as parsing returns, so reports made later reach
        // the real stderr.
        const StderrSilenced quiet;
        options = ParseOptions(command, static_cast<int>(args.size()), argv.data(), 0, &help);
    }
    if (!options) return check.RefusedSilently();  // the reason went to stderr
    for (int i = 0; i < command.option_count; ++i) {
        const OptionRow& row = command.options[i];
        if (!options->Has(row.name)) continue;
        if (row.kind == OptionKind::Number) {
            // The second argument is NaN, so a result that merely hands it back fails the check,
            // just as an infinite value does.
            check.Expect(std::isfinite(options->Number(row.name, NAN)),
                         std::string("--") + row.name + " kept a value that is not a number");
        }
        if (row.kind == OptionKind::Integer) {
            // Asked twice with different second arguments: equal answers show that the result
            // comes from the stored text, not from the argument.
            check.Expect(options->Integer(row.name, 1) == options->Integer(row.name, 2),
                         std::string("--") + row.name + " kept a value that is not whole");
        }
        if (row.kind == OptionKind::Flag) {
            // "x" is not empty, so getting it back fails as well as getting a real value.
            check.Expect(options->Text(row.name, "x").empty(),
                         std::string("--") + row.name + " kept a value for a flag");
        }
    }
    if (pick.render_options) CheckRenderOptions(*options, check);
}

// What was accepted holds: ascending lines within the script. A refused script names a line of
// it and changes nothing.
void FuzzScript(const std::string& text, Checker& check) {
    std::istringstream in(text);
    // One more than the newlines, since the last line may lack one: "a\nb" has 2 lines. With a
    // trailing newline this allows one line more than getline would return.
    const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    std::vector<ScriptEvent> events(1);
    // A marker no script can produce. After a refusal it must still be the only event; after
    // success it must be gone, because -7 fails the ascending check that starts from 0.
    events[0].line = -7;
    ScriptError error;
    if (!ParseScript(in, &events, &error)) {
        check.Refused("the script", error.what);
        check.Expect(error.line >= 1 && error.line <= lines, "the bad line is not in the script");
        check.Expect(events.size() == 1 && events[0].line == -7, "a refused script gave events");
        return;
    }
    int last = 0;
    for (const ScriptEvent& ev : events) {
        // Strictly greater, so two events from the same line fail too.
        check.Expect(ev.line > last && ev.line <= lines, "events out of the script's lines");
        last = ev.line;
    }
}

// The contract of one accepted value: within what the registered definition allows.
void CheckValue(const ParamDef& def, const ParamDef& set, const std::string& what,
                Checker& check) {
    switch (def.kind) {
        case ParamKind::Popup:
            // Popup items count from 1, so `count` itself is a valid value and 0 is not.
            check.Expect(set.u.popup.value >= 1 && set.u.popup.value <= def.u.popup.count,
                         what + ": a popup item outside the list");
            break;
        case ParamKind::Checkbox:
            check.Expect(set.u.checkbox.value == 0 || set.u.checkbox.value == 1,
                         what + ": a checkbox neither on nor off");
            break;
        case ParamKind::FloatSlider:
            // The finiteness test is needed besides the range: an infinite value would pass the
            // comparisons if a valid limit were infinite.
            check.Expect(std::isfinite(set.u.slider.value) &&
                             set.u.slider.value >= def.u.slider.valid_min &&
                             set.u.slider.value <= def.u.slider.valid_max,
                         what + ": a slider value outside its valid range");
            break;
        // Nothing to hold an angle to here: whatever ApplyParamValue accepts passes.
        case ParamKind::Angle:
            break;
        default:
            check.Expect(false, what + ": a value for a parameter that takes none");
    }
}

bool ApplyAndCheck(const std::string& name, const std::string& value, Checker& check) {
    const std::uint16_t index = ParamIndexOf(name);
    const auto& defs = TheDefinitions().defs;
    // The upper bound guards the access below, also when no definitions have been loaded.
    if (index == 0 || index > defs.size()) {
        check.RefusedSilently();
        return false;
    }
    const ParamDef& def = defs[index - 1];
    // Works on a copy, so the registered definition stays unchanged and one input cannot influence
    // the next.
    ParamDef set = def;
    std::string error;
    if (!ApplyParamValue(value, &set, &error)) {
        check.Refused(name, error);
        return false;
    }
    CheckValue(def, set, name, check);
    return true;
}

// Byte 0 picks the parameter (1 to 31); the rest is its value text.
void FuzzParamValue(const std::string& text, Checker& check) {
    // The remainder is taken before 1 is added: byte 0 gives parameter 1, byte 30 gives 31 and
    // byte 31 gives 1 again. Index 0 is never produced.
    const std::uint16_t index =
        static_cast<std::uint16_t>(1 + (text.empty() ? 0 : static_cast<unsigned char>(text[0])) % 31);
    const char* name = ParamNameOf(index);
    if (name == nullptr) return check.RefusedSilently();
    (void)ApplyAndCheck(name, text.empty() ? "" : text.substr(1), check);
}

// The plug-in's settings string: every name accepted is a parameter's; its values are applied
// as the plug-in applies them.
void FuzzSettings(const std::string& text, Checker& check) {
    frei0r::Settings settings;
    std::string error;
    if (!frei0r::ParseSettings(text, &settings, &error)) {
        return check.Refused("the settings string", error);
    }
    for (const ParamSetting& p : settings.params) {
        check.Expect(ParamIndexOf(p.name) != 0, "settings accepted the name " + p.name);
        (void)ApplyAndCheck(p.name, p.value, check);
    }
}

// Byte 0: bit 0 makes the tracks linear. The rest: keys, one a line. Each accepted key reads
// back the same from its own text; each track gives every key's text at its frame, the first
// key's before it and the last key's after it, and between two keys a held key's text or a
// number between the two.
void FuzzKeyframes(const std::string& text, Checker& check) {
    const Motion motion = !text.empty() && (text[0] & 1) ? Motion::Linear : Motion::Hold;
    // `keys` is a plain model kept beside the tracks: it records only what Track::Add accepted,
    // and the second loop compares each track with it.
    std::map<std::string, Track> tracks;
    std::map<std::string, std::map<std::int64_t, std::string>> keys;  // what each track holds
    std::istringstream in(text.empty() ? "" : text.substr(1));
    for (std::string line; std::getline(in, line);) {
        Key key;
        std::string error;
        if (!ParseKey(line, &key, &error)) {
            check.Refused("a key", error);
            // A refused key does not end the input; the following lines are still tried, and
            // `accepted` stays false.
            continue;
        }
        check.Expect(key.frame >= 0 && !key.name.empty() && !key.value.empty(),
                     "a key accepted without a frame, name or value: " + line);
        Key again;
        // Written back in the form frame:name=value, for instance 12:a=3, and parsed again; all
        // three fields must survive.
        check.Expect(ParseKey(std::to_string(key.frame) + ":" + key.name + "=" + key.value,
                              &again, &error) &&
                         again.frame == key.frame && again.name == key.name &&
                         again.value == key.value,
                     "a key reads back otherwise: " + line);
        // Creates the track at the name's first key and finds the same one afterwards. A track
        // whose keys were all refused stays in `tracks` but has no entry in `keys`, so it is not
        // examined below.
        Track& track = tracks.try_emplace(key.name, key.name, motion).first->second;
        if (!track.Add(key, &error)) {
            check.Refused("a track", error);
            continue;
        }
        // emplace reports false when the frame is already in the model, which means the track took
        // a duplicate it should have refused.
        check.Expect(keys[key.name].emplace(key.frame, key.value).second,
                     "a second key at one frame accepted");
    }
    for (const auto& [name, points] : keys) {
        const Track& track = tracks.at(name);
        const auto number = [](const std::string& s) { return std::strtod(s.c_str(), nullptr); };
        // Frames are never negative, so frame 0 is either the first key's own frame or before it.
        check.Expect(track.ValueAt(0) == points.begin()->second,
                     name + ": before the first key, not its value");
        check.Expect(track.ValueAt(points.rbegin()->first + 7) == points.rbegin()->second,
                     name + ": after the last key, not its value");
        for (auto a = points.begin(); a != points.end(); ++a) {
            check.Expect(track.ValueAt(a->first) == a->second, name + ": a key's frame, not its text");
            const auto b = std::next(a);
            // Neighbouring frames have nothing between them. Keys at 10 and 15 are tested at 10 +
            // 5 / 2 = 12; keys at 10 and 11 are skipped.
            if (b == points.end() || b->first - a->first < 2) continue;
            const std::int64_t mid = a->first + (b->first - a->first) / 2;
            const std::string v = track.ValueAt(mid);
            if (motion == Motion::Hold) {
                check.Expect(v == a->second, name + ": a held key did not hold");
                continue;
            }
            // Sorted with min and max because a track may fall as well as rise from one key to the
            // next.
            const double x = number(v), lo = std::min(number(a->second), number(b->second)),
                         hi = std::max(number(a->second), number(b->second));
            check.Expect(x >= lo && x <= hi, name + ": " + v + " is not between its keys");
        }
    }
}

void FuzzNumber(const std::string& text, Checker& check) {
    // Starts as NaN, so a parser that reports success without storing a value fails the check.
    double v = NAN;
    if (!ParseFiniteNumber(text, &v)) return check.RefusedSilently();
    check.Expect(std::isfinite(v), "'" + text + "' accepted as a number that is not finite");
}

}  // namespace

bool LoadParameterDefinitions(std::string* error) {
    Definitions& d = TheDefinitions();
    // A second call does nothing. After a failed Open the session is still unset, so a later call
    // tries again.
    if (d.session) return true;
    auto session = std::make_unique<RenderSession>();
    RenderOptions o;
    o.width = 1;
    o.height = 1;
    if (!session->Open(ZELVANE_MODULE_PATH, o, nullptr, error)) return false;
    // Index 0 is left out, which gives the shift by one that ApplyAndCheck undoes with defs[index
    // - 1].
    for (std::uint16_t i = 1; i < session->Host().Registry().ListSize(); ++i) {
        d.defs.push_back(session->Param(i));
    }
    d.session = std::move(session);
    return true;
}

ParserOutcome RunParsers(const std::uint8_t* data, std::size_t size) {
    Checker check;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string rest = text.empty() ? "" : text.substr(1);
    // Byte 9 gives 9 % 6 = 3, the keyframes. The chosen function gets the text after this byte, so
    // what it calls byte 0 is the input's second byte. Changing the divisor or the case numbers
    // changes what stored inputs test.
    switch (text.empty() ? 0 : data[0] % 6) {
        case 0:
            FuzzOptions(rest, check);
            break;
        case 1:
            FuzzScript(rest, check);
            break;
        case 2:
            FuzzSettings(rest, check);
            break;
        case 3:
            FuzzKeyframes(rest, check);
            break;
        case 4:
            FuzzParamValue(rest, check);
            break;
        default:
            FuzzNumber(rest, check);
            break;
    }
    return check.Outcome();
}

}  // namespace zv::fuzz
