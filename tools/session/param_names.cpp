// The command's names of the effect's parameters, one row each.
#include "session/param_names.h"

#include <cctype>
#include <vector>

#include "text/names.h"

namespace zv::tools {
namespace {

// Ties each parameter's list index to the identifier number the module registers and to the name
// the command uses. Lookups by index, name or identifier all search the same table row by row, so
// the three cannot drift apart; a second table does the like for the texts of kinds. A miss comes
// out as index 0, which is the layer and has no row, or as an empty or fallback text, so callers
// of the public functions never get a null pointer.
struct ParamName {
    ParamIndex index;
    std::int32_t id;  // the identifier number the module registers
    const char* name;
    bool group = false;  // a group's start or end: a name, but no value to set
};

// clang-format off
constexpr ParamName kParamNames[] = {
    {PARAM_SET_CHOICE, 2, "set_choice"},
    {PARAM_EQUATION, 32, "equation"},
    {PARAM_MANDEL_GROUP, 3, "mandel_group", true},
    {PARAM_MANDEL_X, 4, "mandel_x"},
    {PARAM_MANDEL_Y, 5, "mandel_y"},
    {PARAM_MANDEL_MAGNIFICATION, 6, "mandel_magnification"},
    {PARAM_MANDEL_ESCAPE_LIMIT, 7, "mandel_escape_limit"},
    {PARAM_MANDEL_GROUP_END, 8, "mandel_group_end", true},
    {PARAM_JULIA_GROUP, 9, "julia_group", true},
    {PARAM_JULIA_X, 10, "julia_x"},
    {PARAM_JULIA_Y, 11, "julia_y"},
    {PARAM_JULIA_MAGNIFICATION, 12, "julia_magnification"},
    {PARAM_JULIA_ESCAPE_LIMIT, 13, "julia_escape_limit"},
    {PARAM_JULIA_GROUP_END, 14, "julia_group_end", true},
    {PARAM_OFFSET_GROUP, 28, "offset_group", true},
    {PARAM_OFFSET_X, 29, "offset_x"},
    {PARAM_OFFSET_Y, 30, "offset_y"},
    {PARAM_OFFSET_GROUP_END, 31, "offset_group_end", true},
    {PARAM_COLOR_GROUP, 15, "color_group", true},
    {PARAM_OVERLAY, 16, "overlay"},
    {PARAM_TRANSPARENCY, 17, "transparency"},
    {PARAM_PALETTE, 18, "palette"},
    {PARAM_HUE, 19, "hue"},
    {PARAM_CYCLE_STEPS, 20, "cycle_steps"},
    {PARAM_CYCLE_OFFSET, 21, "cycle_offset"},
    {PARAM_EDGE_HIGHLIGHT, 22, "edge_highlight"},
    {PARAM_COLOR_GROUP_END, 23, "color_group_end", true},
    {PARAM_HQ_GROUP, 24, "hq_group", true},
    {PARAM_OVERSAMPLE_METHOD, 25, "oversample_method"},
    {PARAM_OVERSAMPLE_FACTOR, 26, "oversample_factor"},
    {PARAM_HQ_GROUP_END, 27, "hq_group_end", true},
};
// clang-format on

struct KindName {
    ParamKind kind;
    const char* text;  // for people
    const char* key;   // for scripts
};

// The two texts differ only in the group rows, where scripts get group_start and group_end.
constexpr KindName kKindNames[] = {
    {ParamKind::Layer, "layer", "layer"},
    {ParamKind::Angle, "angle", "angle"},
    {ParamKind::Checkbox, "checkbox", "checkbox"},
    {ParamKind::Popup, "popup", "popup"},
    {ParamKind::FloatSlider, "slider", "slider"},
    {ParamKind::GroupStart, "group", "group_start"},
    {ParamKind::GroupEnd, "group end", "group_end"},
};

// Null for a kind without a row; ParamKindText and ParamKindKey turn that into their fallbacks.
const KindName* KindOf(ParamKind kind) {
    for (const KindName& k : kKindNames) {
        if (k.kind == kind) return &k;
    }
    return nullptr;
}

// Compares the index column instead of using index as a table position, so the order of the rows
// does not matter here.
const ParamName* RowOf(std::uint16_t index) {
    for (const ParamName& row : kParamNames) {
        if (row.index == index) return &row;
    }
    return nullptr;
}

}  // namespace

const char* ParamNameOf(std::uint16_t index) {
    const ParamName* row = RowOf(index);
    return row != nullptr ? row->name : "";
}

std::uint16_t ParamIndexOf(const std::string& name) {
    // Both sides are folded, which lets the rows keep their underscores and still match other
    // spellings.
    const std::string wanted = FoldName(name);
    // A name of nothing but ignored characters, such as "--", folds to nothing and names no
    // parameter.
    if (wanted.empty()) return 0;
    for (const ParamName& row : kParamNames) {
        if (wanted == FoldName(row.name)) return row.index;
    }
    return 0;
}

// Identifier numbers do not follow the row order: equation is the second row but has number 32. An
// identifier must therefore pass through here before it is used as an index.
std::uint16_t ParamIndexOfId(std::int32_t id) {
    for (const ParamName& row : kParamNames) {
        if (row.id == id) return row.index;
    }
    return 0;
}

std::vector<std::string> ValueParamNames() {
    std::vector<std::string> names;
    for (const ParamName& row : kParamNames) {
        // Group starts and ends are left out, which also keeps them from being suggested for a
        // mistyped name in UnknownParamError.
        if (!row.group) names.emplace_back(row.name);
    }
    return names;
}

const char* ParamKindText(ParamKind kind) {
    const KindName* k = KindOf(kind);
    return k != nullptr ? k->text : "?";
}

const char* ParamKindKey(ParamKind kind) {
    const KindName* k = KindOf(kind);
    return k != nullptr ? k->key : "other";
}

std::string ParamIdentifierOf(std::uint16_t index) {
    const ParamName* row = RowOf(index);
    if (row == nullptr) return "(unknown)";
    std::string identifier = "PARAM_";
    for (const char* c = row->name; *c != '\0'; ++c) {
        // toupper is undefined for a negative char, hence the step through unsigned char.
        // Underscores pass unchanged, so hq_group gives PARAM_HQ_GROUP.
        identifier += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    }
    return identifier;
}

}  // namespace zv::tools
