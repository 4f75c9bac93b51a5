// Memory a released map leaves behind. The library gives its face blocks back as soon as no map holds them;
// the C library keeps the rest (a map's many small blocks: names, keys, patch rows) in its free lists for the
// next allocations. That makes the next load fast, and is right for a command that ends soon; the desktop
// program, which stays open for hours after showing one big map, asks for that memory back once it has
// released a map.
#pragma once

namespace duvra {

// Gives the C library's free memory back to the system where it can (glibc; elsewhere nothing). It costs the
// next load a little time to fault its memory in again, so call it after releasing a map, not between loads.
void ReturnFreedMemory() noexcept;

}  // namespace duvra
