// The wait cursor that every screen shows while it reads or writes the store.
#pragma once

// 1: the wait cursor; any other value: the cursor it replaced.
void ShowWaitCursor(bool on);
