// A fixture host and a context built through the module, with the 16-bit conversion pointed at
// the fixture's; what a test leaves in the module's state and the host's handles is checked and
// undone afterwards. Tests derive from it and set the parameters they need before BuildContext.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "engine/module_state.h"
#include "engine/render_context.h"
#include "support/fixture_host.h"

namespace zv::test {

class ContextFixture : public testing::Test {
protected:
    void SetUp() override { Color16Suite = &f_.color16(); }
    void TearDown() override {
        ctx_.reset();
        EXPECT_EQ(f_.LiveHandles(), 0);
        Color16Suite = nullptr;
        OverlayPass = 0;
    }

    // A fresh context from the fixture's present parameters, on a 16 x 16 layer.
    const RenderContext& BuildContext(bool deep) {
        ctx_.reset();
        f_.SetLayer(16, 16, deep);
        (void)BuildRenderContext(&f_.in(), f_.params(), nullptr, false, &ctx_);
        return *ctx_;
    }

    FixtureHost f_;
    std::optional<RenderContext> ctx_;
};

}  // namespace zv::test
