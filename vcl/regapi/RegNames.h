// What both implementations of the registry API share: the names of the roots and the texts of
// the error codes whose meaning does not depend on where the values live.
#pragma once

#include <vcl/regapi/RegApi.h>

namespace vcl::regapi {

// The text for a code that means the same on every implementation, or null: the codes about the
// storage itself (busy, damaged, cannot be opened, failed input or output) and any other code are
// left to the implementation, which knows what stands behind them.
const char* BaseErrorText(LONG code);

}  // namespace vcl::regapi
