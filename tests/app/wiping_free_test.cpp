// The program's allocator (app/WipingFree.cpp), linked into this test as into the program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>

namespace {

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

} // namespace

// A block far above glibc's mapping threshold goes back to the system whole, which zeroes its
// pages before anyone gets them again: overwriting it first would bring all 16,384 pages in.
TEST(WipingFreeTest, ALargeBlockGoesBackWithoutBeingTouched)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator stands in for the program's";
#endif
    constexpr size_t kSize = size_t{64} << 20;
    auto* block = static_cast<volatile unsigned char*>(std::malloc(kSize));
    ASSERT_NE(block, nullptr);
    block[0] = 1;
    const long before = MinorFaults();
    std::free(const_cast<unsigned char*>(block));
    EXPECT_LT(MinorFaults() - before, 64);
}

// glibc's checking allocator, preloaded as a user may: the program's blocks all come from and go
// back to one allocator, so nothing aborts.
TEST(WipingFreeTest, TheProgramRunsWithAnAllocatorPreloaded)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's runtime must come first and refuses a preloaded library";
#else
    const std::string command =
        "LD_PRELOAD=libc_malloc_debug.so.0 MALLOC_CHECK_=3 '" VARNEL_EXE "' --version >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}
