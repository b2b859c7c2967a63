// The render job's encoding in the pool's request and result bytes.
#include "jobs/render_job.h"

#include "jobs/byte_fields.h"

namespace zv::tools {

using wire::Put;
using wire::PutText;
using wire::Reader;

// Packs a render request and a render's numbers into little-endian bytes and reads them back.
// RenderJob and DecodeRenderRequest must agree on the order and width of every field, as must
// EncodeRenderNumbers and RenderNumbersOf, because the bytes carry no field names. The slot and
// its offset go in the PoolJob beside the request, not in its bytes.
PoolJob RenderJob(const RenderRequest& r, std::int32_t slot, std::int64_t slot_offset) {
    PoolJob job;
    job.slot = slot;
    job.slot_offset = slot_offset;
    std::vector<unsigned char>& out = job.request;
    Put(&out, static_cast<std::uint8_t>(r.form), 1);
    for (const std::int32_t v : {r.render_top, r.render_bottom, r.result_top, r.result_bottom}) {
        // The -1 that stands for the whole image travels as FFFFFFFF, which Int32 turns back into
        // -1.
        Put(&out, static_cast<std::uint32_t>(v), 4);
    }
    PutText(&out, r.path);
    Put(&out, r.settings.size(), 4);
    for (const ParamSetting& s : r.settings) {
        PutText(&out, s.name);
        PutText(&out, s.value);
    }
    Put(&out, r.values.size(), 4);
    for (const ParamBits& v : r.values) {
        Put(&out, v.index, 2);
        Put(&out, v.bits, 8);
    }
    Put(&out, static_cast<std::uint32_t>(r.downsample.num), 4);
    Put(&out, r.downsample.den, 4);
    Put(&out, r.deep ? 1 : 0, 1);
    return job;
}

bool DecodeRenderRequest(const std::vector<unsigned char>& bytes, RenderRequest* r) {
    Reader in(bytes);
    const std::uint64_t form = in.Get(1);
    // Relies on ArgbRows being the last form: one added after it would be refused here.
    if (form > static_cast<std::uint8_t>(ResultForm::ArgbRows)) return false;
    r->form = static_cast<ResultForm>(form);
    r->render_top = in.Int32();
    r->render_bottom = in.Int32();
    r->result_top = in.Int32();
    r->result_bottom = in.Int32();
    r->path = in.Text();
    const std::uint64_t n = in.Get(4);
    r->settings.clear();
    // Ok ends the loop after the first read past the end, so a count larger than the bytes can
    // hold does not run on.
    for (std::uint64_t i = 0; in.Ok() && i < n; ++i) {
        ParamSetting s;
        s.name = in.Text();
        s.value = in.Text();
        r->settings.push_back(std::move(s));
    }
    const std::uint64_t values = in.Get(4);
    r->values.clear();
    for (std::uint64_t i = 0; in.Ok() && i < values; ++i) {
        ParamBits v;
        v.index = static_cast<std::uint16_t>(in.Get(2));
        v.bits = in.Get(8);
        r->values.push_back(v);
    }
    r->downsample.num = in.Int32();
    r->downsample.den = static_cast<std::uint32_t>(in.Get(4));
    const std::uint64_t deep = in.Get(1);
    r->deep = deep == 1;
    // AtEnd is false after a failed read and also when bytes are left over. By then *r has been
    // overwritten, so its contents mean nothing when this returns false.
    return deep <= 1 && in.AtEnd();
}

std::vector<unsigned char> EncodeRenderNumbers(const RenderNumbers& numbers) {
    std::vector<unsigned char> out;
    // Passes go first, then width and height: 8 + 4 + 4 bytes make up kRenderHeaderBytes.
    Put(&out, static_cast<std::uint64_t>(numbers.passes), 8);
    Put(&out, static_cast<std::uint32_t>(numbers.width), 4);
    Put(&out, static_cast<std::uint32_t>(numbers.height), 4);
    return out;
}

RenderNumbers RenderNumbersOf(const PoolResult& result) {
    RenderNumbers numbers;
    if (result.header.size() != kRenderHeaderBytes) return numbers;
    Reader in(result.header);
    numbers.passes = in.Int64();
    numbers.width = in.Int32();
    numbers.height = in.Int32();
    return numbers;
}

}  // namespace zv::tools
