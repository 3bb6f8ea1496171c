#include <vcl/gui/motif/MotifImpl.h>
