#include <vcl/Classes.h>
#include <QString>
