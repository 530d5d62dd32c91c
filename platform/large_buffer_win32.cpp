// CLargeBuffer's memory on Windows: the heap's (not zero-filled; large pages there need a privilege
// the programs do not ask for).
#include <new>

#include "platform/large_buffer.h"

namespace tc {

void* AllocateLarge(std::size_t bytes) { return ::operator new(bytes, std::nothrow); }

void FreeLarge(void* memory, std::size_t) { ::operator delete(memory); }

}  // namespace tc
