// What the registration entry told the host: one record per RegisterEffect call, texts copied.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zv::sim {

struct RegisteredEffect {
    const void* host_ref;
    std::string name_key;
    std::string match_name;
    std::string category_key;
    std::string entry_point;
    std::int32_t kind_code;
    std::int32_t arg13;
    std::int32_t arg21;
    std::int32_t reserved;
};

class EffectRegistry {
public:
    void Add(RegisteredEffect e) { effects_.push_back(std::move(e)); }
    const std::vector<RegisteredEffect>& Effects() const { return effects_; }
    void Clear() { effects_.clear(); }

private:
    std::vector<RegisteredEffect> effects_;
};

}  // namespace zv::sim
