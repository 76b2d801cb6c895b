// The messages and values of the edit control, the combo box and the month
// calendar that the form sends and receives, from the controls' headers.
#pragma once

#include "platform/controls/combo_box.h"
#include "platform/controls/controls.h"
#include "platform/controls/edit_control.h"
#include "platform/controls/month_calendar.h"
