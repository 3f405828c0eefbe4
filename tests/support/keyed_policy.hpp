#pragma once
// Makes the running process a launcher with release keys for one test, and always a launcher
// without them again afterwards, however the test ends. The keys are none: every check that
// needs a signature fails, and those on sha256 and size apply.

#include "core/trust/release_policy.hpp"

namespace launcher::testing {

class KeyedPolicyForTest {
  public:
    KeyedPolicyForTest() { trust::SetActivePolicy(trust::ReleasePolicy({}, nullptr)); }
    ~KeyedPolicyForTest() { trust::SetActivePolicy({}); }
    KeyedPolicyForTest(const KeyedPolicyForTest&) = delete;
    KeyedPolicyForTest& operator=(const KeyedPolicyForTest&) = delete;
};

}  // namespace launcher::testing
