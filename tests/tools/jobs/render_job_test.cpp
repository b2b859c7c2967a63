// The render job's request and numbers through their encoding: every field back as it was,
// and every payload that is not a whole request refused.
#include "jobs/render_job.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zv::tools {
namespace {

// Sends each request from Requests() through RenderJob and DecodeRenderRequest and compares the
// two field by field. One of those encodings is then cut, lengthened and altered at single bytes
// to see the decoder refuse it, and those cases depend on where that request's fields lie. The
// result header with width, height and passes gets a round trip of its own.
void ExpectSame(const RenderRequest& a, const RenderRequest& b) {
    // Equal sizes are required before the loop indexes b. A failed ASSERT leaves only this helper,
    // so the caller goes on to its next request.
    ASSERT_EQ(a.settings.size(), b.settings.size());
    for (std::size_t i = 0; i < a.settings.size(); ++i) {
        EXPECT_EQ(a.settings[i].name, b.settings[i].name);
        EXPECT_EQ(a.settings[i].value, b.settings[i].value);
    }
    ASSERT_EQ(a.values.size(), b.values.size());
    for (std::size_t i = 0; i < a.values.size(); ++i) {
        EXPECT_EQ(a.values[i].index, b.values[i].index);
        EXPECT_EQ(a.values[i].bits, b.values[i].bits);
    }
    EXPECT_EQ(a.downsample.num, b.downsample.num);
    EXPECT_EQ(a.downsample.den, b.downsample.den);
    EXPECT_EQ(a.deep, b.deep);
    EXPECT_EQ(a.form, b.form);
    EXPECT_EQ(a.path, b.path);
    EXPECT_EQ(a.render_top, b.render_top);
    EXPECT_EQ(a.render_bottom, b.render_bottom);
    EXPECT_EQ(a.result_top, b.result_top);
    EXPECT_EQ(a.result_bottom, b.result_bottom);
}

std::vector<RenderRequest> Requests() {
    std::vector<RenderRequest> requests(5);
    requests[1].form = ResultForm::PngFile;
    requests[1].path = "frames/f_0012.png";
    requests[1].settings = {{"mandel_x", "-0.743643887"}, {"palette", ""}, {"", "é ü"}};
    requests[2].form = ResultForm::RawVideo;
    SetBand(&requests[2], Band{.top = 10, .bottom = 20, .render_top = 9, .render_bottom = 21});
    requests[3].form = ResultForm::ArgbRows;
    // Indexes out of order, since ExpectSame compares by position and a decoder that sorted them
    // would fail; the all-ones value needs its full 64 bits.
    requests[3].values = {{1, 0}, {31, 0xFFFFFFFFFFFFFFFFu}, {7, 0x3FF0000000000000u}};
    requests[3].downsample = {1, 4};
    requests[3].deep = true;
    SetBand(&requests[3], Band{.top = 0, .bottom = 1, .render_top = 0, .render_bottom = 2});
    requests[4].form = ResultForm::ArgbFile;
    // 300 does not fit in one byte: a path length cut to eight bits would come back as 44.
    requests[4].path = std::string(300, 'p');
    requests[4].downsample = {-3, 0};  // the worker refuses it, the encoding carries it
    return requests;
}

TEST(RenderJob, RequestsComeBackAsTheyWere) {
    const std::vector<RenderRequest> requests = Requests();
    for (std::size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE("request " + std::to_string(i));
        // Slot and offset vary with the request: entry 0 gets slot -1 and offset 0, entry 4 gets
        // slot 3 and offset 256.
        const PoolJob job = RenderJob(requests[i], static_cast<std::int32_t>(i) - 1, 64 * i);
        EXPECT_EQ(job.slot, static_cast<std::int32_t>(i) - 1);
        EXPECT_EQ(job.slot_offset, static_cast<std::int64_t>(64 * i));
        RenderRequest back;
        back.settings = {{"left", "over"}};  // decoding replaces what was there
        back.values = {{2, 2}};
        ASSERT_TRUE(DecodeRenderRequest(job.request, &back));
        ExpectSame(requests[i], back);
    }
}

TEST(RenderJob, PayloadsThatAreNoWholeRequestAreRefused) {
    const std::vector<unsigned char> whole = RenderJob(Requests()[3]).request;
    RenderRequest r;
    for (std::size_t n = 0; n < whole.size(); ++n) {
        EXPECT_FALSE(DecodeRenderRequest({whole.begin(), whole.begin() + n}, &r)) << n << " bytes";
    }
    std::vector<unsigned char> longer = whole;
    longer.push_back(0);
    EXPECT_FALSE(DecodeRenderRequest(longer, &r));
    struct Case {
        const char* name;
        // Offsets into the encoding of entry 3. Its path is empty, so the settings count directly
        // follows the path length, at 21; a path there would shift it and the case would alter
        // some other byte.
        std::size_t at;
        unsigned char byte;
    } cases[] = {
        {"a form past the last", 0, 4},
        {"deep neither 0 nor 1", whole.size() - 1, 2},
        {"a path longer than the payload", 17, 0xFF},
        {"more settings than the payload holds", 21, 0xFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> bad = whole;
        bad[c.at] = c.byte;
        EXPECT_FALSE(DecodeRenderRequest(bad, &r));
    }
}

TEST(RenderJob, TheNumbersComeBackFromTheResultsHeader) {
    // passes needs more than 32 bits: cut to 32, it would come back as 0x23456789.
    const RenderNumbers numbers{.width = 32767, .height = 1, .passes = 0x123456789};
    PoolResult result;
    result.header = EncodeRenderNumbers(numbers);
    ASSERT_EQ(result.header.size(), kRenderHeaderBytes);
    const RenderNumbers back = RenderNumbersOf(result);
    EXPECT_EQ(back.width, numbers.width);
    EXPECT_EQ(back.height, numbers.height);
    EXPECT_EQ(back.passes, numbers.passes);
    // One byte short of kRenderHeaderBytes, and the numbers read as zeros rather than as part of a
    // header.
    result.header.pop_back();
    EXPECT_EQ(RenderNumbersOf(result).width, 0);
    EXPECT_EQ(RenderNumbersOf(result).passes, 0);
}

}  // namespace
}  // namespace zv::tools
