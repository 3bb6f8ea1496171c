// The fuzz targets that go through the registry work in a store of their own, in a temporary
// folder made once per process.
#pragma once

namespace vellum_fuzz {
// Points VELLUM_REGISTRY at a fresh temporary store (once) and reconnects the registry API.
void UsePrivateStore();
// Reports an exception of a class the contract does not allow and stops the run.
[[noreturn]] void Unexpected(const char* target, const char* what);
}  // namespace vellum_fuzz
