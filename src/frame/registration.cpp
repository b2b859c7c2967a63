// The one effect record and its hand-over to the host's registration callback.
#include "frame/registration.h"

#include <iterator>

#include "frame/module_words.h"

namespace zv {
namespace {

// The two numbers the host expects after the kind code.
constexpr std::int32_t kRegisterArg13 = 13;
constexpr std::int32_t kRegisterArg21 = 21;

constexpr EffectRecord kEffects[] = {{
    .name_key = "$$$/KZ/Effect/Name/Zelvane=Zelvane",
    .match_name = "VEXO Zelvane",
    .category_key = "$$$/Pellumo/FiltersAndEffects/Category/Generate=Generate",
    .entry_point = "FilterMain",
    .reserved = 0,
    .flags = kModuleFlags,
    .flags2 = 0,
}};

}  // namespace

ErrCode RegisterEffects(void* host_ref, RegisterEffectFn register_effect) noexcept {
    const PluginData data = {
        .path = "Plug-Ins/Effects/Zelvane",
        .second_text = "",
        .effects = kEffects,
        .effect_count = static_cast<std::int32_t>(std::size(kEffects)),
    };
    if (register_effect == nullptr) return 0;  // a host without a callback hears nothing
    ErrCode result = 0;
    for (std::int32_t i = 0; i < data.effect_count && result == 0; ++i) {
        const EffectRecord& e = data.effects[i];
        result = register_effect(host_ref, e.name_key, e.match_name, e.category_key, e.entry_point,
                                 kEffectKindCode, kRegisterArg13, kRegisterArg21, e.reserved);
    }
    return result;
}

}  // namespace zv
