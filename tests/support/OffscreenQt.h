// One Qt application for a test program, made as the program makes it, by a view on a form
// list of its own: for tests that draw forms without a client. Off screen unless the
// environment names another platform.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/Forms.h"
#include "platform/QtView.h"

namespace hovk::testing {

class OffscreenQtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        view_ = std::make_unique<QtView>(forms_);
    }
    void TearDown() override { view_.reset(); }

private:
    Forms forms_;
    std::unique_ptr<QtView> view_;
};

}  // namespace hovk::testing
