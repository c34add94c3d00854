#pragma once

#include <vector>

#include "crypto/CipherTable.h"

// Every cell the catalogue offers, for tables of cells. Test registration runs before any test
// environment is set up, so the catalogue is built here as well.
inline std::vector<Veltra::Cell> OfferedCells()
{
    std::vector<Veltra::Cell> cells;
    if (!Veltra::BuildCipherTable())
        return cells;
    for (const Veltra::CipherId c : Veltra::AllCiphers)
        for (const Veltra::ModeId m : Veltra::AllModes)
            if (Veltra::IsOffered({c, m}))
                cells.push_back({c, m});
    return cells;
}
