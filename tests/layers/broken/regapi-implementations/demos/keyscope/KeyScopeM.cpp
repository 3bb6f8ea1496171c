#include "KeyScopeM.h"
#include "Store.h"
