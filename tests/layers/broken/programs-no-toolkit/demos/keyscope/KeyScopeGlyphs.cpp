#include "KeyScopeGlyphs.h"
#include <QPainter>
