// Samples for the batch kernels as the tests build them: the four arrays the lanes read, one
// entry per sample.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/iterate_simd.h"

namespace zv::test {

struct SampleArrays {
    std::vector<double> zr, zi, cr, ci;
    void Add(double z0_re, double z0_im, double c_re, double c_im) {
        zr.push_back(z0_re);
        zi.push_back(z0_im);
        cr.push_back(c_re);
        ci.push_back(c_im);
    }
    BatchSamples View() const { return {zr.data(), zi.data(), cr.data(), ci.data()}; }
    std::size_t size() const { return zr.size(); }
};

}  // namespace zv::test
