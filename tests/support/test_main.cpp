// The main() of every test program. Before any test runs, VELLUM_REGISTRY points at a store in
// a temporary folder of this process, so that no test can ever reach the user's own store.
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/TempStore.h"

int main(int argc, char** argv) {
  std::srand(static_cast<unsigned>(std::time(nullptr)) ^
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(&argc)));
  ::testing::InitGoogleTest(&argc, argv);
  vellum_test::TempStore processStore;  // the fallback for tests that make no store of their own
  return RUN_ALL_TESTS();
}
