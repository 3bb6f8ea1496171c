// The end of a verb that runs until it is interrupted (watch): SIGINT and SIGTERM, on Windows
// Ctrl+C, Ctrl+Break and the console closing, are taken for the life of an InterruptScope. They
// set a flag and wake the verb's wait by setting its event: on Linux by writing to the event's
// descriptor (all a signal handler may do), on Windows from the console handler's own thread.
#pragma once

#include <cstdint>
#include <memory>

namespace vellumreg {

class InterruptScope {
 public:
  // `wake`: the descriptor (Linux) or event HANDLE (Windows) that the verb waits on.
  explicit InterruptScope(intptr_t wake);
  // Puts the handlers that were there before back.
  ~InterruptScope();
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;

  bool Interrupted() const;

 private:
  struct Saved;
  std::unique_ptr<Saved> FSaved;  // the handlers before
};

}  // namespace vellumreg
