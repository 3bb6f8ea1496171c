#include "Store.h"
#include <vellum/Tvellum.h>
