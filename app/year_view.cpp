#include "app/year_view.h"

int yearColoured = 0;

// The twelve months are not drawn yet: the picture is the year header alone.
int PaintYear(HDC, int) { return 1; }
