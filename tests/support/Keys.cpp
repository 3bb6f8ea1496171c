#include "Keys.h"

namespace vellum_test {

namespace regapi = vcl::regapi;

bool KeyExists(regapi::Root root, const std::string& path) {
  regapi::UniqueKey key;
  return regapi::RegOpenKey(regapi::RootHandle(root), path, regapi::Access::Read, key.out()) ==
         regapi::ERROR_SUCCESS;
}

}  // namespace vellum_test
