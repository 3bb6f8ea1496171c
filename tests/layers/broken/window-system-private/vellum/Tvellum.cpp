#include <vcl/gui/WindowSystem.h>
