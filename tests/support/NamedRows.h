#pragma once

#include <ostream>
#include <string>

#include <gtest/gtest.h>

// Rows of a parameterized test are named by their `name` member: the test name takes it, and
// the test list (which ctest copies into its own names) prints it in place of the row's bytes.
//
// Both live in the unnamed namespace, as the test files' rows do, so that GoogleTest's printer
// finds PrintTo beside the row type.
namespace {

struct RowName {
    template <typename Row> std::string operator()(const ::testing::TestParamInfo<Row>& row) const
    {
        return row.param.name;
    }
};

template <typename Row>
requires requires(const Row& row)
{
    row.name;
}
void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

} // namespace
