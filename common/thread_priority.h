#pragma once

namespace tavir {

// Raises the calling thread to a real-time priority `belowMaximum` steps under the highest one,
// falling back to the best nice value the process may take, and silently keeps what it has when
// neither is allowed. Also narrows the thread's timer slack so that its timed waits end on time.
// Returns true when a real-time policy was granted.
bool RaiseThreadPriority(int belowMaximum = 0);

}  // namespace tavir
