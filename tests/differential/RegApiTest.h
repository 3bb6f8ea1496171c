// The fixture of the tests that hold on both implementations of the registry API: an empty
// store of the test's own, and keys and values made below the current user's root, failing the
// test where that is refused.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <vcl/regapi/RegApi.h>

#include "support/TempStore.h"

namespace vellum_test {

inline std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

class RegApiTest : public StoreTest {
 protected:
  static vcl::regapi::HKEY User() {
    return vcl::regapi::RootHandle(vcl::regapi::Root::CurrentUser);
  }

  // Creates `path` below the current user's root, or fails the test.
  static void Create(std::string_view path, vcl::regapi::UniqueKey& key) {
    ASSERT_EQ(vcl::regapi::RegCreateKey(User(), path, vcl::regapi::Access::All, key.out()),
              vcl::regapi::ERROR_SUCCESS)
        << path;
  }

  static void Set(vcl::regapi::HKEY key, std::string_view name, uint32_t type,
                  const std::vector<uint8_t>& data) {
    ASSERT_EQ(vcl::regapi::RegSetValue(key, name, type, data.data(),
                                       static_cast<uint32_t>(data.size())),
              vcl::regapi::ERROR_SUCCESS)
        << name;
  }
};

}  // namespace vellum_test
