// The windowing application of a test program: started before its first test and
// stopped after its last, before static destruction. A test program registers it once:
//   const auto* const environment =
//       ::testing::AddGlobalTestEnvironment(new TestApplication("name"));
#pragma once

#include "platform/app.h"

#include <gtest/gtest.h>

#include <string>

class TestApplication : public ::testing::Environment {
  public:
    explicit TestApplication(const char* name) : name_(name) {}
    TestApplication(const TestApplication&) = delete;
    TestApplication& operator=(const TestApplication&) = delete;

    void SetUp() override { StartApplication(argc_, argv_); }
    void TearDown() override { StopApplication(); }

  private:
    // The arguments outlive the application: the environment lives until the program ends.
    std::string name_;
    int argc_ = 1;
    char* argv_[2] = {name_.data(), nullptr};
};
