// What a test needs to know about the registry implementation it runs on.
#pragma once

#include <gtest/gtest.h>

// Skips the current test on the Win32 registry, with the reason in the skip message. For tests
// that need another process, a file-level fault of the embedded store, or behaviour that only
// the store has (read-only keys, its enumeration order).
#ifdef _WIN32
#define VELLUM_SKIP_ON_WIN32(reason) GTEST_SKIP() << "not on the Win32 registry: " << (reason)
#else
#define VELLUM_SKIP_ON_WIN32(reason) static_cast<void>(0)
#endif

namespace vellum_test {
#ifdef _WIN32
constexpr bool OnWin32Registry = true;
#else
constexpr bool OnWin32Registry = false;
#endif
}  // namespace vellum_test
