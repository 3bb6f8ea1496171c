// The store's coarse clock. Internal to store/.
#pragma once

#include <chrono>

#include <time.h>

namespace vcl::regapi::store {

// The clock that ages read spans and paces the looks at the path: the coarse monotonic clock,
// which a read call can afford (a few nanoseconds, against nearly thirty for the precise
// clock, more than a whole answer from the cache). It advances in ticks of a few milliseconds
// (4 ms on a kernel of 250 Hz), so a span or a look "older than 2 ms" is one from an earlier
// tick: at most a tick old.
struct CoarseClock {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<CoarseClock>;
  static constexpr bool is_steady = true;
  static time_point now() noexcept {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return time_point(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
  }
};

}  // namespace vcl::regapi::store
