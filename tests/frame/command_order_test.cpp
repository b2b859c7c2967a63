// The host calls of FilterMain's own commands in the order they are made, one row per command
// and path: the about text, module setup and teardown, parameter setup with every definition's
// label, items and identifier number, and instance setup and release.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/call_sequence.h"
#include "support/module_fixture.h"

namespace zv::test {
namespace {

using sim::HostCall;
using Steps = std::vector<std::string>;

constexpr ErrCode kRejected = 0x4455;
constexpr ErrCode kNoMemory = 4;

// One definition as parameter setup hands it over: the label fetched and copied, then the
// kind's own texts (a popup's items; a checkbox's text beside the box, the empty entry 0001:
// the entries that would only be overwritten by it are not fetched), then AddParam with the
// identifier number. Group ends have no label.
struct Definition {
    int label_entry;  // 0: none
    const char* label;
    std::vector<int> kind_entries;
    int id;
};
const Definition kDefinitions[] = {
    {4, "Set Choice", {5}, 2},
    {34, "Equation", {35}, 32},
    {2, "Mandelbrot", {}, 3},
    {6, "X (Real)", {}, 4},
    {7, "Y (Imaginary)", {}, 5},
    {8, "Magnification", {}, 6},
    {9, "Escape Limit", {}, 7},
    {0, nullptr, {}, 8},
    {3, "Julia", {}, 9},
    {6, "X (Real)", {}, 10},
    {7, "Y (Imaginary)", {}, 11},
    {8, "Magnification", {}, 12},
    {9, "Escape Limit", {}, 13},
    {0, nullptr, {}, 14},
    {33, "Post-inversion offset", {}, 28},
    {6, "X (Real)", {}, 29},
    {7, "Y (Imaginary)", {}, 30},
    {0, nullptr, {}, 31},
    {10, "Color", {}, 15},
    {11, "Overlay", {1}, 16},
    {13, "Transparency", {1}, 17},
    {15, "Palette", {16}, 18},
    {17, "Hue", {}, 19},
    {18, "Cycle Steps", {}, 20},
    {19, "Cycle Offset", {}, 21},
    {20, "Edge Highlight (Force LQ)", {1}, 22},
    {0, nullptr, {}, 23},
    {22, "High Quality Settings", {}, 24},
    {23, "Oversample Method", {24}, 25},
    {25, "Oversample Factor", {}, 26},
    {0, nullptr, {}, 27},
};

std::string Entry(int n) {
    char s[32];
    std::snprintf(s, sizeof s, "LoadLocalizedString %04d", n);
    return s;
}

// The definitions of indices 1 to `last`, in order.
Steps Definitions(std::size_t last) {
    Steps steps;
    for (std::size_t i = 0; i < last; ++i) {
        const Definition& d = kDefinitions[i];
        if (d.label_entry != 0) {
            steps.push_back(Entry(d.label_entry));
            steps.push_back(std::string("strcpy ") + d.label);
        }
        for (const int e : d.kind_entries) steps.push_back(Entry(e));
        steps.push_back("AddParam " + std::to_string(d.id));
    }
    return steps;
}

Steps Join(std::initializer_list<Steps> parts) {
    Steps all;
    for (const Steps& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

class CommandOrderTest : public ModuleTest {};

TEST_F(CommandOrderTest, CallsOfEveryCommandInTheOrderWritten) {
    struct Row {
        const char* name;
        std::function<void(sim::SimHost&)> prepare;  // not logged
        Command command;
        ErrCode result;
        Steps calls;
    };
    const auto setup = [](sim::SimHost& h) { ASSERT_EQ(h.Run(Command::GlobalSetup), 0); };
    const auto setup_all = [](sim::SimHost& h) { ASSERT_EQ(h.SetUpAll(), 0); };
    const Row rows[] = {
        {"module setup", [](sim::SimHost&) {}, Command::GlobalSetup, 0,
         {"CreateStringCache", "NewHandle global"}},
        {"about", setup, Command::About, 0, {"LoadLocalizedString 0000", "sprintf"}},
        {"module teardown", setup, Command::GlobalTeardown, 0,
         {"ReleaseStringCache", "DisposeHandle global"}},
        {"module teardown without module setup", [](sim::SimHost&) {}, Command::GlobalTeardown,
         0, {}},
        {"parameter setup", setup, Command::ParamsSetup, 0,
         Join({Definitions(31), {"RegisterCustomUI"}})},
        {"parameter setup, parameter 5 rejected: nothing after it",
         [&](sim::SimHost& h) {
             setup(h);
             h.Faults().FailNth(HostCall::AddParam, 5, kRejected);
         },
         Command::ParamsSetup, kRejected, Definitions(5)},
        {"parameter setup, interface registration rejected",
         [&](sim::SimHost& h) {
             setup(h);
             h.Faults().FailNext(HostCall::RegisterCustomUI, kRejected);
         },
         Command::ParamsSetup, kRejected, Join({Definitions(31), {"RegisterCustomUI"}})},
        {"instance setup", setup, Command::SequenceSetup, 0, {"NewHandle instance"}},
        {"instance setup without memory",
         [&](sim::SimHost& h) {
             setup(h);
             h.Faults().FailNext(HostCall::NewHandle, 1);
         },
         Command::SequenceSetup, kNoMemory, {"NewHandle null"}},
        {"instance release", setup_all, Command::SequenceTeardown, 0,
         {"DisposeHandle instance"}},
        {"instance release without an instance", setup, Command::SequenceTeardown, 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        {
            sim::SimHost h;
            std::string error;
            ASSERT_TRUE(h.Load(ZELVANE_MODULE_PATH, &error)) << error;
            row.prepare(h);
            // The handles the command is about, named before it runs where they exist.
            CallNames names(
                {}, {row.command == Command::GlobalSetup ? "global" : "instance"});
            names.Name(h.In().global_data, "global");
            names.Name(h.In().instance_data, "instance");
            h.Calls().Start();
            EXPECT_EQ(h.Run(row.command), row.result);
            h.Calls().Stop();
            const Steps got = Lines(h.Calls(), names);
            EXPECT_EQ(got, row.calls) << FirstDifference(got, row.calls);
            h.Faults().Reset();
            (void)h.TearDownAll();
            std::string why;
            EXPECT_TRUE(h.Clean(&why)) << why;
        }
    }
}

}  // namespace
}  // namespace zv::test
