// The checks each command makes of its own options once they are read, as a user meets them:
// required options, values with a shape or a range, options that exclude each other, and which
// fault is named when there are several. Each is refused before the module is loaded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_runner.h"

namespace {

class OptionChecks : public zv::test::CommandDir {};

TEST_F(OptionChecks, EachCommandNamesTheFaultInItsOwnWords) {
    const std::string missing = Path("missing");
    struct Case {
        std::vector<std::string> args;
        std::string error;  // the one line on stderr, before " (see 'zelvane NAME --help')"
    };
    const Case cases[] = {
        // --frames first, whatever else is wrong; then the keys in the order given.
        {{"animate", "--key", "0:bogus=1"}, "--frames N is required"},
        {{"animate", "--frames", "3", "--key", "0:bogus=1", "--key", "9:mandel_x=0"},
         "--key '0:bogus=1': no parameter named 'bogus'"},
        {{"animate", "--frames", "3", "--key", "9:mandel_x=0", "--key", "0:bogus=1"},
         "--key '9:mandel_x=0': the frames are 0 to 2"},
        {{"animate", "--frames", "2", "--raw-video", "-o", "frame_%05d.png"},
         "give -o or --raw-video, not both"},  // -o given, though with the default's value
        {{"animate", "--frames", "2", "--raw-video", "--slice", "0/2"},
         "--slice renders every N-th frame, which is no video: give -o PATTERN, not --raw-video"},
        {{"animate", "--frames", "2", "--jobs", "1025"}, "--jobs takes 1 to 1024, not 1025"},
        {{"render", "--jobs", "0"}, "--jobs takes 1 to 1024, not 0"},
        {{"interact", "--script", "/dev/null", "--window-offset", "1"},
         "--window-offset takes DX,DY, not '1'"},
        {{"interact", "--script", "/dev/null", "--window-offset", "1,2,3"},
         "--window-offset takes DX,DY, not '1,2,3'"},
        {{"interact", "--script", "/dev/null", "--window-offset", ",2"},
         "--window-offset takes DX,DY, not ',2'"},
        {{"interact", "--script", "/dev/null", "--window-scale", "-2"},
         "--window-scale takes a number above 0"},
        {{"interact", "--window-offset", "-1.5,2e3", "--window-scale", "0.5"},
         "--script FILE (or -) is required"},
#if defined(ZELVANE_TEST_VIEW_ROWS)
        {{"view", "--port", "65536"}, "--port takes 0 to 65535"},
        {{"view", "--port", "-1"}, "--port takes 0 to 65535"},
        {{"view", "--port", "65535", "--save-dir", missing},
         "--save-dir '" + missing + "' is not a directory"},  // the port's range ends there
        {{"view", "--port", "8", "--port", "0", "--save-dir", missing},
         "--save-dir '" + missing + "' is not a directory"},
#endif
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        std::string given;
        for (const std::string& a : args) given += a + " ";
        SCOPED_TRACE(given);
        args.insert(args.begin() + 1, {"--quiet", "--size", "8x8"});
        if (args[0] == "view") args.erase(args.begin() + 1);  // the view has no progress bar
        const zv::test::CommandResult r = zv::test::RunZelvane(args, {}, "/dev/null");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "zelvane " + args[0] + ": " + c.error + " (see 'zelvane " + args[0] +
                             " --help')\n");
    }
    EXPECT_EQ(Entries(), 0u) << "a refused command writes nothing";
}

}  // namespace
