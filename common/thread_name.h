#pragma once

namespace tavir {

// Names the calling thread (at most 15 characters are kept), so that per-thread figures in /proc,
// top and the debuggers tell the console's threads apart.
void NameCurrentThread(const char* name);

}  // namespace tavir
