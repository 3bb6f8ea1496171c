// Closes the accessor's open key when the scope ends, also when a read or write raises: no key
// is ever left open between two calls of the component.
#pragma once

#include <vcl/Registry.h>

namespace vellum {

class TKeyGuard {
 public:
  explicit TKeyGuard(vcl::TRegistry& Registry) : FRegistry(Registry) {}
  ~TKeyGuard() { FRegistry.CloseKey(); }
  TKeyGuard(const TKeyGuard&) = delete;
  TKeyGuard& operator=(const TKeyGuard&) = delete;

 private:
  vcl::TRegistry& FRegistry;
};

}  // namespace vellum
