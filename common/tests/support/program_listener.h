// Builds a fresh program (P: a TestProgram, a CadProgram) before each test
// and drops it after the test's fixture is gone.
#pragma once

#include <gtest/gtest.h>

#include <memory>

namespace korv::testing {

template <typename P>
class FreshProgramPerTest : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override { program_ = std::make_unique<P>(); }
  void OnTestEnd(const ::testing::TestInfo&) override { program_.reset(); }

 private:
  std::unique_ptr<P> program_;
};

// Appends the listener when the test program starts, before the tests run.
template <typename P>
bool ListenForTests() {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshProgramPerTest<P>);
  return true;
}

}  // namespace korv::testing
