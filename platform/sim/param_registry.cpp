// The host's record of parameter registration and its parameter list.
#include "sim/param_registry.h"

#include <cstring>

namespace zv::sim {

// Builds the host's parameter list from the recorded AddParam definitions, giving each copy its
// default as current value. Calls recorded or cleared later show in the list only after another
// BuildList.
void ResetToDefault(ParamDef& def) {
    switch (def.kind) {
        case ParamKind::Popup:
            def.u.popup.value = def.u.popup.dflt;
            break;
        case ParamKind::Checkbox:
            def.u.checkbox.value = def.u.checkbox.dflt;
            break;
        case ParamKind::Angle:
            def.u.angle.value = def.u.angle.dflt;
            break;
        case ParamKind::FloatSlider:
            def.u.slider.value = def.u.slider.dflt;
            break;
        case ParamKind::Layer:
        case ParamKind::GroupStart:
        case ParamKind::GroupEnd:
            break;
    }
}

void ParamRegistry::Clear() {
    calls_.clear();
    custom_ui_.clear();
}

void ParamRegistry::BuildList() {
    // The layer entry keeps its image across rebuilds.
    ParamDef layer;
    // On the first build there is no old entry to copy, so the layer starts as all zero bytes,
    // without an image.
    std::memset(&layer, 0, sizeof layer);
    if (!records_.empty()) layer = records_[0];
    layer.kind = ParamKind::Layer;
    records_.assign(1, layer);
    for (const AddParamCall& c : calls_) {
        records_.push_back(c.def);
        ResetToDefault(records_.back());
    }
    // Addresses are taken only once records_ has stopped growing, since push_back may move the
    // entries. Pointers and references from List or Entry do not outlast a rebuild.
    pointers_.clear();
    for (ParamDef& r : records_) pointers_.push_back(&r);
}

}  // namespace zv::sim
