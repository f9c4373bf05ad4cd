#pragma once

namespace bench {

// How many times operator new has run in this program so far: a benchmark program that links
// allocation_counter.cpp replaces the global operator new to count.
long AllocationCount();

}  // namespace bench
