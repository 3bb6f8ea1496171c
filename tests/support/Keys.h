// The registry's keys as a test looks at them: through the registry API alone, past every
// layer above it.
#pragma once

#include <string>

#include <vcl/regapi/RegApi.h>

namespace vellum_test {

// Whether root has the key at path, open to read.
bool KeyExists(vcl::regapi::Root root, const std::string& path);

}  // namespace vellum_test
