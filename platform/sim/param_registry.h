// Parameter registration as the host sees it: the definitions AddParam received, in call order,
// the interface registrations, and the parameter list that later commands get (entry 0 the
// layer, then each definition carrying its default as current value).
#pragma once

#include <cstdint>
#include <vector>

#include "host/param_def.h"
#include "host/records.h"

namespace zv::sim {

struct AddParamCall {
    std::int32_t index;  // what the module passed (-1 appends)
    ParamDef def;        // a copy; its text pointers point into the string cache
};

class ParamRegistry {
public:
    void Add(std::int32_t index, const ParamDef& def) { calls_.push_back({index, def}); }
    void AddCustomUI(const CustomUIRegistration& reg) { custom_ui_.push_back(reg); }
    // Forgets the definitions and registrations; the parameter list stays until BuildList.
    void Clear();

    const std::vector<AddParamCall>& Calls() const { return calls_; }
    // The n-th definition received (0-based), i.e. parameter n + 1.
    const ParamDef& Def(std::size_t n) const { return calls_.at(n).def; }
    std::size_t Count() const { return calls_.size(); }
    const std::vector<CustomUIRegistration>& CustomUI() const { return custom_ui_; }

    // The list of parameter records the host passes with every command: entry 0 the layer (its
    // image is kept across rebuilds), entry i the i-th definition at its default.
    void BuildList();
    ParamDef** List() { return pointers_.data(); }
    std::size_t ListSize() const { return pointers_.size(); }
    // Entry i of the list (0 is the layer); values are set through it.
    ParamDef& Entry(std::size_t i) { return *pointers_.at(i); }

private:
    std::vector<AddParamCall> calls_;
    std::vector<CustomUIRegistration> custom_ui_;
    std::vector<ParamDef> records_;
    std::vector<ParamDef*> pointers_;
};

// The definition's default as its current value (popups, checkboxes, angles, sliders).
void ResetToDefault(ParamDef& def);

}  // namespace zv::sim
