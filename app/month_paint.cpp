#include "app/month_paint.h"

// The grid's cells, colours and appointment marks are not drawn yet: the
// picture is the month frame alone.
int PaintMonthGrid(HDC, int, int) { return 1; }
