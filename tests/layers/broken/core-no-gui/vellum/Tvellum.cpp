#include <vcl/gui/Forms.h>
