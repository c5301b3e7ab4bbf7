// Every test starts with the message and error state of a fresh program,
// as it has when run alone, whatever the tests before it left behind.
#include <gtest/gtest.h>

#include "core/message.h"

namespace {

class FreshMessageState : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override { msg_state_reset(); }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshMessageState);
    return true;
}();

}  // namespace
