// The registry API's public header, where programs written against Vellum 1.0 include it. The
// API lives with its two implementations and the rules they share, in vcl/regapi/.
#pragma once

#include <vcl/regapi/RegApi.h>
