#pragma once
// Heap allocations made so far by this test executable. Linking this in (by calling it)
// replaces the plain forms of operator new/delete with counting ones, and, outside the sanitizer
// builds, the C allocator's entry points too (malloc, calloc, realloc, aligned_alloc,
// posix_memalign, memalign, valloc, pvalloc; free passes through), so allocations made inside
// C libraries (SDL, SDL_ttf, FreeType, HarfBuzz, Mesa) count as well.
namespace fftest {
// operator new calls.
long AllocationCount();
// Every allocation through the C allocator in any thread (operator new's included, since it
// allocates with malloc); -1 when C allocations are not counted.
long MallocCount();
// Whether MallocCount counts. Not under AddressSanitizer or ThreadSanitizer: they bring their
// own allocator and intercept malloc themselves, and a second replacement would mix heaps.
bool MallocCounted();

// While set, sees every counted C allocation of any thread with the return addresses of its
// callers (innermost first, malloc's own frame left out), for telling which library made it.
// The observer runs inside malloc: it must not allocate (its own allocations are not seen).
using MallocObserver = void (*)(void* const* callers, int depth);
void SetMallocObserver(MallocObserver observer);
}  // namespace fftest
