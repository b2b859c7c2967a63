// The user's preset files: their text, their names, their directory and the presets of one
// directory, and the lookup of --preset over the gallery and the user's presets.
#include "session/user_presets.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "session/param_values.h"
#include "session/presets.h"
#include "text/failure.h"
#include "text/names.h"
#include "text/quoted.h"

namespace zv::tools {
namespace {

// Turns user presets into text files and back, one file per preset in one directory, and resolves
// a preset name over the gallery and those files together. A name passes the syntax check before
// it is listed or deleted, and its file is that name plus the suffix. Reading goes from the
// directory to the list of names, to the file's header check and then to the line parser, which
// puts parameter names into their standard form. Failures come back as false with a reason in the
// caller's string.
constexpr char kFileHeader[] = "# zelvane preset";
constexpr char kDescriptionKey[] = "description:";
constexpr char kSuffix[] = ".preset";
constexpr std::size_t kNameMax = 40;

// Neither a dot nor a slash is allowed, so a name that passes gives a file directly in the preset
// directory once the suffix is added. A leading hyphen is refused as well, as it would look like
// an option on a command line.
bool NameSyntaxOk(const std::string& name) {
    if (name.empty() || name.size() > kNameMax || name.front() == '-') return false;
    return name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") == std::string::npos;
}

std::vector<std::string> BuiltInNames() {
    std::vector<std::string> names;
    for (int i = 0; i < kPresetCount; ++i) names.emplace_back(kPresets[i].name);
    return names;
}

// Compares folded names, so a spelling that differs from a built-in name only in what FoldName
// ignores counts as the same name.
bool IsBuiltIn(const std::string& name) {
    const std::string folded = FoldName(name);
    for (int i = 0; i < kPresetCount; ++i) {
        if (FoldName(kPresets[i].name) == folded) return true;
    }
    return false;
}

}  // namespace

bool IsPresetNameSyntax(const std::string& name) { return NameSyntaxOk(name); }

// Nothing is escaped: a line break in the description or in a value would start a new line that
// ParsePresetFile reads on its own. CheckPresetDescription refuses such a description. The header
// comes first because Load insists on it.
std::string PresetFileText(const UserPreset& preset) {
    std::string text = std::string(kFileHeader) + "\n";
    text += std::string(kDescriptionKey) + " " + preset.description + "\n";
    for (const ParamSetting& s : preset.settings) text += s.name + "=" + s.value + "\n";
    return text;
}

// Builds the result in a local preset and moves it over *preset only at the end, so a failed parse
// leaves *preset as it was. The name is carried over from *preset, since the text does not hold
// it.
bool ParsePresetFile(const std::string& text, UserPreset* preset, std::string* error) {
    UserPreset out;
    out.name = preset->name;
    bool described = false;
    std::istringstream lines(text);
    int number = 0;
    for (std::string raw; std::getline(lines, raw);) {
        // Counts each line read, including blank lines and comments, so the number in an error is
        // the one an editor shows.
        ++number;
        const std::string line = Trim(raw);
        const std::string where = "line " + std::to_string(number) + ": ";
        // The header line begins with '#', so it is skipped here like any comment; Load is what
        // requires it.
        if (line.empty() || line.front() == '#') continue;
        // Tested before the search for '=', so a description may contain that character without
        // being taken for a setting.
        if (line.rfind(kDescriptionKey, 0) == 0) {
            if (described) return Fail(error, where + "a second description");
            described = true;
            // std::size of the array counts the terminating zero, hence the - 1 to cut off exactly
            // the key.
            out.description = Trim(line.substr(std::size(kDescriptionKey) - 1));
            continue;
        }
        // The first '=' separates, so any later one belongs to the value: "a=b=c" is split into a
        // and "b=c". A line that begins with '=' has no name and is refused.
        const auto eq = line.find('=');
        if (eq == std::string::npos || eq == 0) {
            return Fail(error, where + Quoted(line) + " is not NAME=VALUE");
        }
        const std::string name = Trim(line.substr(0, eq));
        const std::string value = Trim(line.substr(eq + 1));
        if (ParamIndexOf(name) == 0) return Fail(error, where + UnknownParamError(name));
        if (value.empty()) return Fail(error, where + name + " has no value");
        // Stores the name that belongs to the index rather than the spelling in the file, so
        // settings read from differently written files name a parameter in the same way.
        out.settings.push_back({ParamNameOf(ParamIndexOf(name)), value});
    }
    *preset = std::move(out);
    return true;
}

// For a preset about to be given this name. Built-in names are refused because FindAnyPreset
// passes over a user file whose name folds to one of them, so such a preset could not be reached.
bool CheckPresetName(const std::string& name, std::string* error) {
    if (!NameSyntaxOk(name)) {
        return Fail(error, "a preset name is 1 to " + std::to_string(kNameMax) +
                               " lower-case letters, digits and hyphens, not beginning with a "
                               "hyphen; " +
                               Quoted(name) + " is not");
    }
    if (IsBuiltIn(name)) return Fail(error, Quoted(name) + " is the name of a built-in preset");
    return true;
}

bool CheckPresetDescription(const std::string& text, std::string* error) {
    // The limit is in bytes, not characters, so letters that take several bytes in UTF-8 use it up
    // faster.
    if (text.size() > kPresetDescriptionMax) {
        return Fail(
            error, "a description has at most " + std::to_string(kPresetDescriptionMax) + " bytes");
    }
    // The cast to unsigned char matters where char is signed: the bytes of a UTF-8 letter are 0x80
    // and above and would otherwise be negative, below 0x20, and be taken for control characters.
    const bool control = std::any_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
    if (control) return Fail(error, "a description is one line, without control characters");
    return true;
}

// Only works out the path, the first that applies of XDG_CONFIG_HOME and HOME, then APPDATA on
// Windows; it does not create the directory or look whether it exists.
bool UserPresetDir(std::string* dir, std::string* error) {
    // An unset variable and an empty one both give an empty string, so the tests below treat them
    // alike.
    const auto env = [](const char* name) -> std::string {
        const char* v = std::getenv(name);
        return v == nullptr ? std::string() : std::string(v);
    };
    const std::string xdg = env("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is to be ignored: it would mean a different place in every
    // directory the command is started from.
    if (!xdg.empty() && std::filesystem::path(xdg).is_absolute()) {
        *dir = (std::filesystem::path(xdg) / "zelvane" / "presets").string();
        return true;
    }
    const std::string home = env("HOME");
    if (!home.empty()) {
        *dir = (std::filesystem::path(home) / ".config" / "zelvane" / "presets").string();
        return true;
    }
#if defined(_WIN32)
    const std::string appdata = env("APPDATA");
    if (!appdata.empty()) {
        *dir = (std::filesystem::path(appdata) / "zelvane" / "presets").string();
        return true;
    }
#endif
    return Fail(error, "no place for user presets: neither XDG_CONFIG_HOME nor HOME is set");
}

std::string UserPresetStore::PathOf(const std::string& name) const {
    return (std::filesystem::path(dir_) / (name + kSuffix)).string();
}

bool UserPresetStore::Names(std::vector<std::string>* names, std::string* error) const {
    names->clear();
    std::error_code ec;
    // A directory that does not exist yet is the normal state before the first preset is saved:
    // the list is empty and the call succeeds.
    if (!std::filesystem::exists(dir_, ec)) return true;
    std::filesystem::directory_iterator it(dir_, ec);
    if (ec) return Fail(error, "cannot read the presets in " + Quoted(dir_) + ": " + ec.message());
    // Stepped with error codes: a directory that fails half-way is said, never thrown.
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string file = it->path().filename().string();
        const std::size_t suffix = std::size(kSuffix) - 1;
        // Requires at least one character before the suffix, so a file called just ".preset" is
        // skipped.
        if (file.size() <= suffix || file.compare(file.size() - suffix, suffix, kSuffix) != 0) {
            continue;
        }
        const std::string name = file.substr(0, file.size() - suffix);
        // Files whose names break the syntax are left out without an error, so other files may lie
        // in the directory.
        if (NameSyntaxOk(name)) names->push_back(name);
    }
    // A failed increment turns the iterator into the end iterator, so the loop stops as if
    // finished, and only ec tells the two apart. The names found so far stay in *names, unsorted.
    if (ec) return Fail(error, "cannot read the presets in " + Quoted(dir_) + ": " + ec.message());
    // A directory is listed in no fixed order; sorting makes listings and error messages
    // repeatable.
    std::sort(names->begin(), names->end());
    return true;
}

bool UserPresetStore::Load(const std::string& name, UserPreset* preset, std::string* error) const {
    const std::string path = PathOf(name);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A file that could not be opened has its fail bit set without end of file, which is what this
    // test catches. An empty file gets past it and is refused by the header check.
    if (!in.good() && !in.eof()) return Fail(error, Quoted(path) + ": cannot be read");
    const std::string body = text.str();
    if (body.rfind(kFileHeader, 0) != 0) {
        return Fail(error,
                    Quoted(path) + ": damaged: it does not begin with '" + kFileHeader + "'");
    }
    // Set before the parse, because ParsePresetFile takes the name from the preset it is given.
    preset->name = name;
    std::string why;
    if (!ParsePresetFile(body, preset, &why)) {
        return Fail(error, Quoted(path) + ": damaged: " + why);
    }
    return true;
}

bool UserPresetStore::Delete(const std::string& name, std::string* error) const {
    std::error_code ec;
    // Checked before the path is built, so text with a slash or dots never reaches remove. Such a
    // name cannot belong to a listed preset, so the answer is the same as for a missing one.
    if (!NameSyntaxOk(name)) return Fail(error, "no user preset named " + Quoted(name));
    const std::string path = PathOf(name);
    // remove gives false both for a failure and for a file that was not there; only the first sets
    // ec, and this decides which message is given.
    if (!std::filesystem::remove(path, ec)) {
        return Fail(error, ec ? "cannot remove " + Quoted(path) + ": " + ec.message()
                              : "no user preset named " + Quoted(name));
    }
    return true;
}

bool FindAnyPreset(const std::string& name, std::vector<ParamSetting>* settings,
                   std::string* error) {
    std::vector<std::string> names = BuiltInNames();
    // Gallery names come first, so an index below this count is an entry of kPresets and a higher
    // one is a user preset. With 12 built-in presets, index 12 is the first user name.
    const std::size_t built_in = names.size();
    std::string dir;
    std::string dir_error;
    std::vector<std::string> user;
    // No place for user presets leaves the gallery, which is all such a system can have; a
    // directory that cannot be read is said only when the gallery has no such name either.
    std::string list_error;
    if (UserPresetDir(&dir, &dir_error)) UserPresetStore(dir).Names(&user, &list_error);
    for (const std::string& u : user) {
        if (!IsBuiltIn(u)) names.push_back(u);  // a file spelt like a built-in one stays unseen
    }
    const NameLookup found = LookUpName(names, name);
    if (found.result == NameLookup::Result::Found) {
        if (found.index < built_in) {
            *settings = PresetSettings(kPresets[found.index]);
            return true;
        }
        UserPreset preset;
        // Only the chosen file is opened, so a damaged preset file does not get in the way of the
        // others.
        if (!UserPresetStore(dir).Load(names[found.index], &preset, error)) return false;
        *settings = preset.settings;
        return true;
    }
    // Comes before the other two messages: with the list of user presets incomplete, saying that
    // no such preset exists could be untrue.
    if (!list_error.empty()) return Fail(error, list_error);
    if (found.result == NameLookup::Result::Ambiguous) {
        std::string listed;
        for (const std::size_t i : found.candidates) {
            listed += (listed.empty() ? "" : ", ") + names[i];
        }
        return Fail(error, "--preset " + Quoted(name) + " begins several presets: " + listed);
    }
    return Fail(error, "no preset named " + Quoted(name) + DidYouMean(names, name) +
                           " ('zelvane presets' lists them)");
}

}  // namespace zv::tools
