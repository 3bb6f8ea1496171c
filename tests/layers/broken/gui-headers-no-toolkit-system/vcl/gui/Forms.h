#pragma once
#include "MotifImpl.h"
