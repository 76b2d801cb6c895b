// Idle detection for tests and automation: lets a test wait until the
// program has finished reacting to its input, without knowing the program.
#pragma once

#include "platform/base/types.h"

namespace device {

// True when every thread the device knows (threads with a message queue and
// threads made by CreateThread) is blocked in a device wait (GetMessageW,
// WaitMessage, MsgWaitForMultipleObjectsEx, WaitForSingleObject, the modal
// loops) with nothing to wake it, no message (posted, sent, input, paint) is
// pending, and no timer is due within 50 ms.
bool IsIdle();
// Waits until IsIdle() holds; false when it did not within the time-out.
bool WaitUntilIdle(DWORD timeoutMs);

}  // namespace device
