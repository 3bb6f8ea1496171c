#include <vcl/RegApi.h>
