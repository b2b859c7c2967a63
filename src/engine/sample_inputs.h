// The plain records a batch's set-up reads and writes: points of the plane, the inputs of the
// start computation, and the arrays the lanes take. Records only, with no function and no
// default member initializer, so that the lane files compiled for other instruction sets may
// include it without emitting a shared entity.
#pragma once

#include <cstdint>

namespace zv {

struct PlanePoint {
    double re;
    double im;
};

// What the evaluation of a sample reads that differs between the passes of one view: the set
// choice (swapped for the overlay's companion set) with the parameters it reads, and the
// palette (Black And White for the companion set). The start computation and the palette read
// nothing else of this kind, and the passes key the counts they keep by the inputs they were
// made from, so the two cannot drift apart.
struct SampleInputs {
    std::int32_t set_choice;   // 1 to 6
    PlanePoint julia_centre;   // z0 of the "over Julia" choices
    PlanePoint mandel_centre;  // c of the Julia choices
    PlanePoint offset;         // added after the inversion
    std::uint32_t palette;     // 1 to 7
    bool companion;            // the overlay's companion set, which the edge pass outlines
};

// Where the starts of n samples go: n entries in each array.
struct StartArrays {
    double* z0_re;
    double* z0_im;
    double* c_re;
    double* c_im;
};

// One axis of PixelToPlane: a position p maps to ((p - origin) / span) * extent + min.
struct PlaneAxis {
    double origin;
    double span;
    double extent;
    double min;
};

}  // namespace zv
