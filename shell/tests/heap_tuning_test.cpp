#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>
#include <cstdlib>

#include "platform/heap.h"

namespace {

// Keeps the compiler from folding a malloc and its free away.
void touch(void* block) {
  asm volatile("" : : "r"(block) : "memory");
}

std::size_t mappedBytes() {
  return mallinfo2().hblkhd;
}

// After a block of megabytes was freed (as a large sync frees its buffers), glibc would
// serve the next large blocks from its heap and keep their pages when they are freed.
TEST(HeapTuning, LargeBlocksStayMappedAfterALargerOneWasFreed) {
  kovrin::platform::tuneHeapForLongRun();
  void* freedFirst = std::malloc(std::size_t{8} << 20);
  ASSERT_NE(freedFirst, nullptr);
  touch(freedFirst);
  std::free(freedFirst);

  const std::size_t before = mappedBytes();
  void* block = std::malloc(std::size_t{1} << 20);
  ASSERT_NE(block, nullptr);
  touch(block);
  const std::size_t during = mappedBytes();
  std::free(block);
  EXPECT_GE(during - before, std::size_t{1} << 20) << "a 1 MiB block came from the heap";
  EXPECT_EQ(mappedBytes(), before) << "its pages were not returned when it was freed";
}

}  // namespace
