#include <vcl/regapi/RegApi.h>
