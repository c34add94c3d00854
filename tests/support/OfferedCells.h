#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "crypto/catalogue/CatalogueInfo.h"
#include "crypto/catalogue/CipherTable.h"

// The cells the window offers, by the library names `varnel-cli list` prints, written out here so
// that the tables of cells do not take them from the catalogue under test: a cell the catalogue
// drops still has its rows, and they fail.
inline const std::vector<std::string> kOfferedCellNames = {
    "chacha20-poly1305",
    "chacha20",
    "aes-128-ocb",
    "aes-128-gcm",
    "aes-128-ccm",
    "aes-128-ofb",
    "aes-128-cfb",
    "aes-128-cfb1",
    "aes-128-cfb8",
    "aes-128-ctr",
    "aes-128-cbc",
    "aes-128-ecb",
    "aes-128-wrap",
    "aes-128-wrap-pad",
    "aes-128-xts",
    "aes-192-ocb",
    "aes-192-gcm",
    "aes-192-ccm",
    "aes-192-ofb",
    "aes-192-cfb",
    "aes-192-cfb1",
    "aes-192-cfb8",
    "aes-192-ctr",
    "aes-192-cbc",
    "aes-192-ecb",
    "aes-192-wrap",
    "aes-192-wrap-pad",
    "aes-256-ocb",
    "aes-256-gcm",
    "aes-256-ccm",
    "aes-256-ofb",
    "aes-256-cfb",
    "aes-256-cfb1",
    "aes-256-cfb8",
    "aes-256-ctr",
    "aes-256-cbc",
    "aes-256-ecb",
    "aes-256-wrap",
    "aes-256-wrap-pad",
    "aes-256-xts",
    "aria-128-gcm",
    "aria-128-ccm",
    "aria-128-ofb",
    "aria-128-cfb",
    "aria-128-cfb1",
    "aria-128-cfb8",
    "aria-128-ctr",
    "aria-128-cbc",
    "aria-128-ecb",
    "aria-192-gcm",
    "aria-192-ccm",
    "aria-192-ofb",
    "aria-192-cfb",
    "aria-192-cfb1",
    "aria-192-cfb8",
    "aria-192-ctr",
    "aria-192-cbc",
    "aria-192-ecb",
    "aria-256-gcm",
    "aria-256-ccm",
    "aria-256-ofb",
    "aria-256-cfb",
    "aria-256-cfb1",
    "aria-256-cfb8",
    "aria-256-ctr",
    "aria-256-cbc",
    "aria-256-ecb",
    "bf-ofb",
    "bf-cfb",
    "bf-cbc",
    "bf-ecb",
    "cast5-ofb",
    "cast5-cfb",
    "cast5-cbc",
    "cast5-ecb",
    "camellia-128-ofb",
    "camellia-128-cfb",
    "camellia-128-cfb1",
    "camellia-128-cfb8",
    "camellia-128-ctr",
    "camellia-128-cbc",
    "camellia-128-ecb",
    "camellia-192-ofb",
    "camellia-192-cfb",
    "camellia-192-cfb1",
    "camellia-192-cfb8",
    "camellia-192-ctr",
    "camellia-192-cbc",
    "camellia-192-ecb",
    "camellia-256-ofb",
    "camellia-256-cfb",
    "camellia-256-cfb1",
    "camellia-256-cfb8",
    "camellia-256-ctr",
    "camellia-256-cbc",
    "camellia-256-ecb",
    "sm4-ofb",
    "sm4-cfb",
    "sm4-ctr",
    "sm4-cbc",
    "sm4-ecb",
    "idea-ofb",
    "idea-cfb",
    "idea-cbc",
    "idea-ecb",
    "seed-ofb",
    "seed-cfb",
    "seed-cbc",
    "seed-ecb",
    "des-ede3-ofb",
    "des-ede3-cfb",
    "des-ede3-cfb1",
    "des-ede3-cfb8",
    "des-ede3-cbc",
    "des-ede3-ecb",
    "des3-wrap",
    "des-ede-ofb",
    "des-ede-cfb",
    "des-ede-cbc",
    "des-ede-ecb",
    "desx-cbc",
    "des-ofb",
    "des-cfb",
    "des-cfb1",
    "des-cfb8",
    "des-cbc",
    "des-ecb",
};

// The cells varnel-cli offers beyond the window.
inline const std::vector<std::string> kCommandLineCellNames = {
    "aes-128-gcm-siv", "aes-256-gcm-siv",    "aes-128-siv", "aes-192-siv",
    "aes-256-siv",     "xchacha20-poly1305", "rc4",         "xaes-256-gcm",
};

// The cells of kOfferedCellNames, found among all the catalogue's ciphers and modes whether it
// offers them or not. Test registration runs before any test environment is set up, so the
// catalogue is built here as well.
inline std::vector<Veltra::Cell> OfferedCells()
{
    std::vector<Veltra::Cell> cells;
    (void)Veltra::BuildCipherTable();
    for (const Veltra::CipherId c : Veltra::AllCiphers)
        for (const Veltra::ModeId m : Veltra::AllModes)
            if (std::ranges::find(kOfferedCellNames, Veltra::CellLibraryName({c, m})) !=
                kOfferedCellNames.end())
                cells.push_back({c, m});
    return cells;
}
