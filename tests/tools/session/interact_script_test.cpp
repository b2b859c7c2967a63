// The event script of `zelvane interact`: what each line becomes, and how bad lines are told.
#include "session/interact_script.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zv::tools {
namespace {

using Kind = ScriptEvent::Kind;

TEST(InteractScript, ParsesEveryEventKind) {
    std::istringstream in(
        "# a session\n"
        "tool zoom\n"
        "click 200 150 mod=0x800   # zoom out\n"
        "\n"
        "tool hand\n"
        "drag -5 7 last mod=100\n"
        "key 0x8000002E mod=200\n"
        "key 42\n"
        "tool 3\n"
        "draw\n");
    std::vector<ScriptEvent> ev;
    ScriptError err;
    ASSERT_TRUE(ParseScript(in, &ev, &err)) << err.line << ": " << err.what;
    ASSERT_EQ(ev.size(), 8u);
    EXPECT_EQ(ev[0].kind, Kind::Tool);
    // Tool names become numbers, zoom 8 and hand 7, while a number such as 3 passes through
    // unchanged.
    EXPECT_EQ(ev[0].tool, 8);
    EXPECT_EQ(ev[1].kind, Kind::Click);
    EXPECT_EQ(ev[1].x, 200);
    EXPECT_EQ(ev[1].y, 150);
    EXPECT_EQ(ev[1].modifiers, 0x800u);
    EXPECT_EQ(ev[1].line, 3);
    EXPECT_EQ(ev[2].tool, 7);
    EXPECT_EQ(ev[3].kind, Kind::Drag);
    EXPECT_EQ(ev[3].x, -5);
    EXPECT_TRUE(ev[3].last);
    EXPECT_EQ(ev[3].modifiers, 0x100u);  // modifiers are hexadecimal with or without 0x
    EXPECT_EQ(ev[4].key, 0x8000002Eu);
    EXPECT_EQ(ev[4].modifiers, 0x200u);
    EXPECT_EQ(ev[5].key, 42u);
    // The earlier drag set this flag, and it must not carry over to later events.
    EXPECT_FALSE(ev[5].last);
    EXPECT_EQ(ev[6].tool, 3);
    EXPECT_EQ(ev[7].kind, Kind::Draw);
    EXPECT_EQ(ev[7].line, 10);
}

TEST(InteractScript, BadLinesStopWithTheirNumber) {
    struct Case {
        const char* script;
        int line;
        const char* what;
    };
    const Case cases[] = {
        {"draw\njump 1 2\n", 2, "unknown event 'jump' (expected tool, click, drag, key or draw)"},
        {"click 10\n", 1, "click needs X and Y"},
        {"click 10 1x\n", 1, "bad Y '1x'"},
        {"click 4294967296 0\n", 1, "bad X '4294967296'"},
        {"drag 1 2 mod=zz\n", 1, "bad modifiers 'mod=zz' (expected mod=HEX)"},
        {"click 1 2 last\n", 1, "unexpected 'last' after click"},
        {"drag 1 2 last last\n", 1, "unexpected 'last' after drag"},
        {"key\n", 1, "key needs a code"},
        {"key -1\n", 1, "bad key code '-1'"},
        {"tool pen\n", 1, "bad tool 'pen' (expected arrow, hand, zoom or a number)"},
        {"#ok\n\ndraw now\n", 3, "unexpected 'now' after draw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::istringstream in(c.script);
        std::vector<ScriptEvent> ev;
        ScriptError err;
        EXPECT_FALSE(ParseScript(in, &ev, &err));
        EXPECT_EQ(err.line, c.line);
        EXPECT_EQ(err.what, c.what);
        // In the first case a good draw line comes before the bad one, so an empty list shows that
        // a failed parse hands over no partial script.
        EXPECT_TRUE(ev.empty());
    }
}

}  // namespace
}  // namespace zv::tools
