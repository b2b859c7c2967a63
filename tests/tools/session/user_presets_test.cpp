// The user's preset files: their text read back, names allowed and refused, the directory the
// environment names, a store's listing and removal, and --preset finding them after the gallery.
#include "session/user_presets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "session/presets.h"

namespace zv::tools {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable (or unsets it, for nullopt) until the end of the scope.
class EnvScope {
public:
    EnvScope(const char* name, std::optional<std::string> value) : name_(name) {
        // The old value is copied into a string before Set runs, because changing the environment
        // may invalidate the pointer that getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        Set(name, value);
    }
    // An empty old_ means the variable was unset before, so it is unset again rather than left as
    // an empty string.
    ~EnvScope() { Set(name_, old_); }

private:
    static void Set(const char* name, const std::optional<std::string>& value) {
#if defined(_WIN32)
        _putenv_s(name, value ? value->c_str() : "");  // "" removes it there
#else
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
#endif
    }
    // Only the pointer is kept and the destructor uses it again, so the name must outlive the
    // scope. The callers pass string literals.
    const char* name_;
    std::optional<std::string> old_;
};

// Gives each test a directory tree of its own. dir_ sits below root_ at the same zelvane/presets
// path that UserPresetDir appends to XDG_CONFIG_HOME, so a test can point that variable at root_
// and have its files found.
class UserPresetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random number keeps test processes that run at the same time out of each other's
        // directories.
        root_ = fs::temp_directory_path() /
                ("zelvane_user_presets_" + std::to_string(std::random_device()()));
        fs::remove_all(root_);
        dir_ = root_ / "zelvane" / "presets";
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(root_); }
    void Write(const std::string& file, const std::string& text) {
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before a store reads it.
        std::ofstream(dir_ / file) << text;
    }
    fs::path root_;
    fs::path dir_;
};

TEST(UserPresetText, ReadsBackWhatItWrites) {
    // The colon inside the description checks that only the one after the keyword separates, and
    // that the rest of the line is kept whole.
    const UserPreset preset{
        "my-place", "A place: with a colon", {{"mandel_x", "-0.5"}, {"palette", "2"}}};
    const std::string text = PresetFileText(preset);
    EXPECT_EQ(text,
              "# zelvane preset\ndescription: A place: with a colon\nmandel_x=-0.5\npalette=2\n");
    // The file text holds no name, so the caller has to supply it.
    UserPreset read;
    read.name = "my-place";
    std::string error;
    ASSERT_TRUE(ParsePresetFile(text, &read, &error)) << error;
    EXPECT_EQ(read.description, preset.description);
    ASSERT_EQ(read.settings.size(), 2u);
    EXPECT_EQ(read.settings[1].name, "palette");
    EXPECT_EQ(read.settings[1].value, "2");
}

TEST(UserPresetText, DamagedLinesAreNamed) {
    struct Case {
        const char* text;
        const char* said;  // null: read
    };
    const Case cases[] = {
        {"# c\n\n  Mandel-X = -0.5 \npalette=Hue Wheel\n", nullptr},
        {"mandel_x\n", "line 1: 'mandel_x' is not NAME=VALUE"},
        {"# c\n=5\n", "line 2: '=5' is not NAME=VALUE"},
        {"mandel_z=1\n", "line 1: no parameter named 'mandel_z'"},
        {"\nhue=\n", "line 2: hue has no value"},
        {"description: a\ndescription: b\n", "line 2: a second description"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        UserPreset p;
        std::string error;
        const bool read = ParsePresetFile(c.text, &p, &error);
        if (c.said == nullptr) {
            ASSERT_TRUE(read) << error;
            ASSERT_EQ(p.settings.size(), 2u);
            EXPECT_EQ(p.settings[0].name, "mandel_x");  // the name as --param spells it
            EXPECT_EQ(p.settings[0].value, "-0.5");
            EXPECT_EQ(p.settings[1].value, "Hue Wheel");
        } else {
            EXPECT_FALSE(read);
            EXPECT_NE(error.find(c.said), std::string::npos) << error;
        }
    }
}

TEST(UserPresetText, NamesAndDescriptions) {
    struct Case {
        std::string name;
        const char* said;  // null: allowed
    };
    // The two long names sit on either side of the limit: 40 characters pass and 41 do not.
    const Case cases[] = {
        {"spiral", nullptr},
        {"my-spiral-2", nullptr},
        {"9lives", nullptr},
        {std::string(40, 'a'), nullptr},
        {std::string(41, 'a'), "1 to 40"},
        {"", "1 to 40"},
        {"-lead", "not beginning with a hyphen"},
        {"Spiral", "lower-case"},
        {"my spiral", "lower-case"},
        {"../up", "lower-case"},
        {"a/b", "lower-case"},
        {"seahorse-valley", "built-in preset"},
        {"seahorsevalley", "built-in preset"},  // --preset would find the built-in one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // One comparison serves both kinds of case: the result must be true exactly when no
        // complaint is expected.
        EXPECT_EQ(CheckPresetName(c.name, &error), c.said == nullptr) << error;
        if (c.said != nullptr) {
            EXPECT_NE(error.find(c.said), std::string::npos) << error;
        }
    }
    std::string error;
    // The maximum itself is allowed. Newlines and tabs are refused, a newline because the file
    // format keeps the description on one line, while letters outside ASCII pass.
    EXPECT_TRUE(CheckPresetDescription(std::string(kPresetDescriptionMax, 'x'), &error));
    EXPECT_FALSE(CheckPresetDescription(std::string(kPresetDescriptionMax + 1, 'x'), &error));
    EXPECT_FALSE(CheckPresetDescription("two\nlines", &error));
    EXPECT_FALSE(CheckPresetDescription("a\tb", &error));
    EXPECT_TRUE(CheckPresetDescription("Ünïcode is fine", &error));
}

TEST(UserPresetDirTest, FromTheEnvironment) {
#if defined(_WIN32)
    // The skip returns from the test body, so none of the cases below run on Windows.
    GTEST_SKIP() << "POSIX paths; Windows takes %APPDATA% after HOME";
#endif
    struct Case {
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        const char* dir;  // null: none
    };
    // A relative or empty XDG_CONFIG_HOME counts as unset and HOME takes over. With neither
    // variable there is no directory, and the call fails.
    const Case cases[] = {
        {"/x/config", "/home/u", "/x/config/zelvane/presets"},
        {"relative/config", "/home/u", "/home/u/.config/zelvane/presets"},
        {"", "/home/u", "/home/u/.config/zelvane/presets"},
        {std::nullopt, "/home/u", "/home/u/.config/zelvane/presets"},
        {std::nullopt, std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg.value_or("(unset)") + " " + c.home.value_or("(unset)"));
        // Both guards end with the loop body, so each case starts from the real environment and
        // not from the values of the case before.
        const EnvScope xdg("XDG_CONFIG_HOME", c.xdg);
        const EnvScope home("HOME", c.home);
        std::string dir;
        std::string error;
        EXPECT_EQ(UserPresetDir(&dir, &error), c.dir != nullptr);
        if (c.dir != nullptr) {
            EXPECT_EQ(dir, c.dir);
        }
    }
}

TEST_F(UserPresetsTest, AStoreListsItsPresetsAndRemovesThem) {
    Write("zeta.preset", "# zelvane preset\nhue=10\n");
    Write("alpha.preset", "# zelvane preset\ndescription: First\nhue=20\n");
    Write("Not A Name.preset", "# zelvane preset\n");
    Write("notes.txt", "not a preset");
    Write("broken.preset", "hue=10\n");
    const UserPresetStore store(dir_.string());
    std::vector<std::string> names;
    std::string error;
    ASSERT_TRUE(store.Names(&names, &error)) << error;
    // The names come back sorted, although zeta was written first. A file whose stem is not an
    // allowed name and one with another extension are left out. The broken file stays in the list,
    // and its damage shows only when it is loaded.
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "broken", "zeta"}));
    UserPreset p;
    ASSERT_TRUE(store.Load("alpha", &p, &error)) << error;
    EXPECT_EQ(p.description, "First");
    EXPECT_FALSE(store.Load("broken", &p, &error));
    EXPECT_NE(error.find("broken.preset': damaged: it does not begin with '# zelvane preset'"),
              std::string::npos)
        << error;
    EXPECT_FALSE(store.Load("missing", &p, &error));

    ASSERT_TRUE(store.Delete("zeta", &error)) << error;
    EXPECT_FALSE(fs::exists(dir_ / "zeta.preset"));
    EXPECT_FALSE(store.Delete("zeta", &error));
    EXPECT_NE(error.find("no user preset named 'zeta'"), std::string::npos);
    EXPECT_FALSE(store.Delete("../notes", &error));
    EXPECT_TRUE(fs::exists(dir_ / "notes.txt"));

    std::vector<std::string> none;
    // A directory that does not exist is an empty store, not an error, so listing works before
    // anything has been saved.
    EXPECT_TRUE(UserPresetStore((root_ / "nowhere").string()).Names(&none, &error));
    EXPECT_TRUE(none.empty());
}

TEST_F(UserPresetsTest, PresetFindsTheGalleryThenTheUsers) {
    Write("rabbit-close.preset", "# zelvane preset\njulia_magnification=4\n");
    Write("spiral.preset", "# zelvane preset\nmandel_magnification=30\n");
    Write("spiral-broken.preset", "# zelvane preset\nmandel_magnification\n");
    Write("julia-rabbit.preset", "# zelvane preset\nhue=1\n");  // spelt like a built-in one
    // With this variable at root_, the user directory becomes dir_, where the files above were
    // written.
    const EnvScope xdg("XDG_CONFIG_HOME", root_.string());
    struct Case {
        const char* wanted;
        const char* first;  // the first setting found, or null when refused
        const char* said;
    };
    // The name spiral is also a beginning of spiral-broken, but a whole name wins. Asking for
    // spiral-broken itself reports the damage instead of falling back to another preset.
    const Case cases[] = {
        {"spiral", "mandel_magnification=30", ""},
        {"rabbit", "julia_magnification=4", ""},   // a unique beginning of the user's name
        {"julia-rabbit", "set_choice=julia", ""},  // the built-in one wins its own name
        {"spiral-broken", nullptr, "spiral-broken.preset': damaged: line 2"},
        {"julia", nullptr, "begins several presets: julia-dendrite, julia-rabbit, julia-disk"},
        {"spirl", nullptr, "did you mean 'spiral'?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        std::vector<ParamSetting> settings;
        std::string error;
        const bool found = FindAnyPreset(c.wanted, &settings, &error);
        if (c.first != nullptr) {
            ASSERT_TRUE(found) << error;
            // The first setting is enough to tell two presets of one name apart: the built-in
            // julia-rabbit starts with set_choice, the user's file with hue.
            EXPECT_EQ(settings.front().name + "=" + settings.front().value, c.first);
        } else {
            EXPECT_FALSE(found);
            EXPECT_NE(error.find(c.said), std::string::npos) << error;
        }
    }
}

}  // namespace
}  // namespace zv::tools
