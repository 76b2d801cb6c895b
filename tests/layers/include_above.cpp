// A file of the edit layer that reaches up into the daily view: the build
// must refuse it.
#include "day/daily_view.h"
