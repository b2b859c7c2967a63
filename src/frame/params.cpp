// Parameter definitions from the parameter table. Labels and popup items come from the string
// cache, which lives until module teardown, so the definitions may point into it.
#include "frame/params.h"

#include <cstring>

#include "params/param_index.h"
#include "params/param_table.h"
#include "params/strings.h"
#include "host/host_calls.h"

namespace zv {
namespace {

void FillKindFields(const InData& in, const ParamRow& row, ParamDef& def) {
    switch (row.kind) {
        case ParamKind::Popup:
            def.u.popup.value = 1;
            def.u.popup.count = row.popup.count;
            def.u.popup.dflt = 1;
            def.u.popup.items = LookupString(in, row.popup.items);
            break;
        case ParamKind::Checkbox:
            // Off by default; the text beside the box is deliberately empty.
            def.u.checkbox.text = LookupString(in, STR_EMPTY);
            break;
        case ParamKind::FloatSlider: {
            const SliderRow& s = row.slider;
            def.u.slider.value = s.dflt;  // the single-precision default, widened
            def.u.slider.valid_min = s.valid_min;
            def.u.slider.valid_max = s.valid_max;
            def.u.slider.slider_min = s.slider_min;
            def.u.slider.slider_max = s.slider_max;
            def.u.slider.dflt = s.dflt;
            def.u.slider.precision = s.precision;
            def.u.slider.tolerance = kSliderTolerance;
            break;
        }
        case ParamKind::GroupStart:
            def.flags = kParamFlagGroupStart;
            break;
        case ParamKind::Angle:     // 0 degrees, already cleared
        case ParamKind::GroupEnd:  // nothing beyond id and kind
        case ParamKind::Layer:
            break;
    }
}

}  // namespace

Err DefineParam(std::int32_t index, InData& in, OutData& out, ParamDef**, World*) noexcept {
    if (index < PARAM_SET_CHOICE || index > PARAM_HQ_GROUP_END) {
        out.flags |= kOutFlagMessage;
        return Err::BadParamIndex;
    }
    const ParamRow& row = ParamRowOf(static_cast<ParamIndex>(index));
    ParamDef def;
    std::memset(&def, 0, sizeof def);  // the whole record, padding included
    def.id = row.id;
    def.kind = row.kind;
    if (row.label != kNoLabel) host::Strcpy(in, def.name, LookupString(in, row.label));
    FillKindFields(in, row, def);
    return host::AddParam(in, def);
}

}  // namespace zv
