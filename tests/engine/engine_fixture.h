#pragma once
// A started engine on the real driver (no display needed), stopped after each test.

#include <gtest/gtest.h>

#include "engine/zv_api.h"

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(ZVStart(nullptr), base::kOk); }
    void TearDown() override { EXPECT_EQ(ZVStop(), base::kOk); }
    AllGlobals_& root() { return *CurrentRoot(); }
};
