#pragma once
// Heap allocations made so far by this test executable (operator new is counted in
// frame_alloc_test.cpp).
namespace fftest {
long AllocationCount();
}  // namespace fftest
