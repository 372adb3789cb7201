#pragma once
// Heap allocations made so far by this test executable. Linking this in (by calling it)
// replaces the plain forms of operator new/delete with counting ones.
namespace fftest {
long AllocationCount();
}  // namespace fftest
