// A file of the edit layer that uses the layer below it.
#include "core/dates.h"
#include "edit/delete_dialog.h"
