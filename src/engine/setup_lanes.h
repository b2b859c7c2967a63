// The batch set-up in lanes: the positions of a batch's samples on the plane and their z0 and
// c, one sample per lane, with PixelToPlane's and the set choices' operations in their order.
// Division is correctly rounded in every lane, so each lane gives the bits one sample alone
// gets. Included by the lane files next to lanes.h, each with its own vector type; the last
// short vector of a batch is padded with zeros and only its own lanes are stored.
#pragma once

#include <cstddef>

#include "engine/sample_inputs.h"
#include "engine/start_rules.h"

namespace zv::lanes {

template <typename V>
struct SetUp {
    static constexpr std::size_t kW = sizeof(V) / sizeof(double);

    static V Load(const double* p, std::size_t lanes) {
        V v{};
        if (lanes == kW) {
            __builtin_memcpy(&v, p, sizeof v);
        } else {
            for (std::size_t j = 0; j < lanes; ++j) v[j] = p[j];
        }
        return v;
    }
    static void Store(double* p, V v, std::size_t lanes) {
        if (lanes == kW) {
            __builtin_memcpy(p, &v, sizeof v);
        } else {
            for (std::size_t j = 0; j < lanes; ++j) p[j] = v[j];
        }
    }

    // p[i] = ((p[i] - origin) / span) * extent + min: PixelToPlane along one axis, in place.
    static void Coordinates(const PlaneAxis& a, std::size_t n, double* p) {
        using start_rules::Splat;
        const V origin = Splat<V>(a.origin), span = Splat<V>(a.span), extent = Splat<V>(a.extent),
                min = Splat<V>(a.min);
        for (std::size_t i = 0; i < n; i += kW) {
            const std::size_t lanes = n - i < kW ? n - i : kW;
            Store(p + i, ((Load(p + i, lanes) - origin) / span) * extent + min, lanes);
        }
    }

    // The starts of n points under set choice kChoice; point i comes in as the constant.
    template <int kChoice>
    static void Starts(const SampleInputs& in, std::size_t n, const StartArrays& out) {
        for (std::size_t i = 0; i < n; i += kW) {
            const std::size_t lanes = n - i < kW ? n - i : kW;
            V zr, zi, cr, ci;
            start_rules::Start<kChoice>(in, Load(out.c_re + i, lanes), Load(out.c_im + i, lanes),
                                        zr, zi, cr, ci);
            Store(out.z0_re + i, zr, lanes);
            Store(out.z0_im + i, zi, lanes);
            // Choices 1 and 3 take the point itself as the constant: it is in place already.
            if constexpr (kChoice != 1 && kChoice != 3) {
                Store(out.c_re + i, cr, lanes);
                Store(out.c_im + i, ci, lanes);
            }
        }
    }

    using StartsKernel = void (*)(const SampleInputs&, std::size_t, const StartArrays&);
    // By set choice 1 to 6.
    static constexpr StartsKernel kStarts[6] = {&Starts<1>, &Starts<2>, &Starts<3>,
                                                &Starts<4>, &Starts<5>, &Starts<6>};
};

}  // namespace zv::lanes
