// Conformance of every family that Debian's python3-cryptography-vectors holds vectors for
// (vectors/PackageFamilies.cpp lists them and their sources), read where the package installs
// them. Rows a cell cannot take are skipped and counted; every family prints its counts.

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "tests/support/CryptoTestSupport.h"
#include "vectors/PackageFamilies.h"

namespace {

using vectors::Family;

const std::filesystem::path kVectors = VARNEL_VECTORS_DIR;

class ConformanceTest : public ::testing::TestWithParam<Family>
{
};

TEST_P(ConformanceTest, MatchesEveryVectorItCanTake)
{
    ASSERT_TRUE(std::filesystem::is_directory(kVectors))
        << "the vector files of python3-cryptography-vectors are not at " << kVectors
        << ": install the package (scripts/install-deps.sh)";
    const Family& family = GetParam();
    vectors::Tally tally;
    vectors::RunFamily(kVectors, family, tally);

    std::cout << "[conformance] " << tally.Summary(family.title) << std::endl;
    EXPECT_GT(tally.RanCount(), 0) << "no row of " << family.title << " ran";
    for (const vectors::Failure& failure : tally.Failures())
        ADD_FAILURE() << vectors::Describe(failure);
    if (tally.FaultCount() > tally.Failures().size())
        ADD_FAILURE() << "... and " << tally.FaultCount() - tally.Failures().size() << " more";
}

INSTANTIATE_TEST_SUITE_P(Vectors, ConformanceTest, ::testing::ValuesIn(vectors::PackageFamilies()),
                         RowName());

} // namespace
