#include <algorithm>
#include <string>
#include <vector>

#include "crypto/catalogue/CatalogueInfo.h"
#include "tests/support/CryptoTestSupport.h"

namespace {

using namespace Veltra;

std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::ranges::sort(names);
    return names;
}

// The tables of cells come from the written-out list; this is where a cell the catalogue gains or
// drops shows.
TEST(Catalogue, OffersExactlyTheListedCells)
{
    std::vector<std::string> window;
    for (const CipherId c : AllCiphers)
        for (const ModeId m : AllModes)
            if (IsOffered({c, m}))
                window.push_back(CellLibraryName({c, m}));
    EXPECT_EQ(Sorted(window), Sorted(kOfferedCellNames));
    EXPECT_EQ(OfferedCells().size(), kOfferedCellNames.size());

    std::vector<std::string> commandLine;
    for (const Cell cell : CommandLineCells)
        if (IsOffered(cell))
            commandLine.push_back(CellLibraryName(cell));
    EXPECT_EQ(Sorted(commandLine), Sorted(kCommandLineCellNames));
}

// Each listed name is found by its name, as varnel-cli's --cipher finds it.
TEST(Catalogue, FindsEveryListedName)
{
    for (const auto* names : {&kOfferedCellNames, &kCommandLineCellNames})
        for (const std::string& name : *names)
            EXPECT_TRUE(FindCellByLibraryName(name.c_str()).has_value()) << name;
}

} // namespace
