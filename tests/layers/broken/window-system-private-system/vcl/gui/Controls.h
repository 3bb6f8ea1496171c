#pragma once
#include "WindowSystem.h"
