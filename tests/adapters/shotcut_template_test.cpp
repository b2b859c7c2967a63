// The Shotcut project template: it loads whole in melt (Debian's own frei0r effects found
// beside the plug-in through the FREI0R_PATH list), and frames of its zoom, at a key and between
// keys, equal `zelvane render` of the values melt gives the plug-in at those frames.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frei0r_params.h"
#include "host_tools.h"
#include "support/fresh_dir.h"

namespace {

namespace fs = std::filesystem;

class ShotcutTemplate : public zv::test::FreshDirTest {};

// Mandelbrot Magnification's frei0r value v as the plug-in passes it to the effect.
std::string Magnification(double v) {
    zv::frei0r::PluginParam p;
    p.kind = ParamKind::FloatSlider;
    p.slider_min = 0;
    p.slider_max = 100;
    return zv::frei0r::SettingValue(p, v).value();
}

TEST_F(ShotcutTemplate, FramesEqualZelvaneRender) {
    if (!zv::test::Installed("melt")) {
        GTEST_SKIP()
            << "melt is not installed (Debian package melt): Shotcut template test skipped";
    }
    // The template's keys: magnification 0 at frame 0 and 0.18 at frame 249 (00:00:09.960),
    // linear between, as MLT interpolates: a + (b - a) * progress.
    struct Row {
        int frame;
        double magnification;
    } rows[] = {{0, 0}, {125, 0 + (0.18 - 0) * (125.0 / 249)}, {249, 0.18}};
    for (const Row& r : rows) {
        SCOPED_TRACE("frame " + std::to_string(r.frame));
        const fs::path frame = dir_ / "melt.rgba", log = dir_ / "melt.log";
        const std::string f = std::to_string(r.frame);
        const std::string melt = "-silent '" ZELVANE_SHOTCUT_TEMPLATE "' in=" + f + " out=" + f +
                                 " -consumer 'avformat:" + frame.string() +
                                 "' f=rawvideo pix_fmt=rgba an=1 real_time=0 >/dev/null 2>'" +
                                 log.string() + "'";
        ASSERT_EQ(zv::test::Melt(melt, frame), 0) << melt;
        const std::vector<unsigned char> text = zv::test::ReadFile(log);
        if (zv::test::kSystemPlugins) {
            EXPECT_EQ(std::string(text.begin(), text.end()).find("failed to load"),
                      std::string::npos)
                << "melt did not load the whole project (Debian package frei0r-plugins holds "
                   "the cairoblend transition): "
                << std::string(text.begin(), text.end());
        }
        const std::vector<unsigned char> rgba = zv::test::ReadFile(frame);
        const std::vector<unsigned char> expected =
            zv::test::ZelvaneRgba(dir_, 1280, 720,
                                  "--param mandel_x=-0.743643887 --param mandel_y=0.131825904 "
                                  "--param mandel_escape_limit=1000 --param palette=grayscale "
                                  "--param mandel_magnification=" +
                                      Magnification(r.magnification));
        ASSERT_EQ(rgba.size(), std::size_t{1280} * 720 * 4);
        ASSERT_EQ(expected.size(), rgba.size());
        EXPECT_EQ(zv::test::DifferingPixels(rgba, expected), 0) << "of " << 1280 * 720 << " pixels";
    }
}

}  // namespace
