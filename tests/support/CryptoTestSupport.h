/*
 * Registers a program-wide GoogleTest environment that builds the cipher table before the tests
 * run and releases it afterwards. The PrintTo overloads sit in namespace Veltra so that
 * argument-dependent lookup finds them beside the types they print. The remaining helpers turn
 * cells into test names and load an AutoBuff from raw bytes or hex.
 */
#pragma once

// What every crypto test program shares: the catalogue built once for the whole program, named
// table rows, results printed by their numbers, and bytes from hex.

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "buffer/AutoBuff.h"
#include "crypto/ciphers/BufferCipher.h"
#include "crypto/catalogue/CipherTable.h"
#include "crypto/mac/Mac.h"
#include "crypto/providers/Providers.h"
#include "tests/support/NamedRows.h"
#include "tests/support/OfferedCells.h"
#include "tests/support/Hex.h"

namespace Veltra {

inline void PrintTo(CipherResult result, std::ostream* out)
{
    *out << "CipherResult " << static_cast<int>(result);
}

inline void PrintTo(DigestResult result, std::ostream* out)
{
    *out << "DigestResult " << static_cast<int>(result);
}

inline void PrintTo(MacResult result, std::ostream* out)
{
    *out << "MacResult " << static_cast<int>(result);
}

inline void PrintTo(Cell cell, std::ostream* out)
{
    *out << DisplayName(cell.cipher) << " " << DisplayName(cell.mode);
}

} // namespace Veltra

class CatalogueEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { ASSERT_TRUE(Veltra::BuildCipherTable()) << Veltra::ProviderError(); }
    void TearDown() override { Veltra::ReleaseCipherTable(); }
};

// Being inline, this is one object however many source files include the header, so the
// environment is registered once, before main runs. GoogleTest owns and deletes it.
inline const auto* const kCatalogueEnvironment =
    ::testing::AddGlobalTestEnvironment(new CatalogueEnvironment);

// A test name for a cell: "AES_128_GCM".
inline std::string CellTestName(Veltra::Cell cell)
{
    // GoogleTest accepts only letters, digits and underscores here; names differing only in
    // punctuation would become duplicates.
    std::string name = std::string(Veltra::DisplayName(cell.cipher)) + "_" + Veltra::DisplayName(cell.mode);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

inline std::string CellRowName(const ::testing::TestParamInfo<Veltra::Cell>& row)
{
    return CellTestName(row.param);
}

inline std::string Upper(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

// ASSERT_TRUE returns from this helper alone, so after a failed Assign the calling test carries on
// unless it checks HasFatalFailure.
inline void Fill(AutoBuff& buffer, std::string_view bytes)
{
    ASSERT_TRUE(buffer.Assign(bytes.data(), static_cast<int32_t>(bytes.size())));
}

inline void FillHex(AutoBuff& buffer, std::string_view hex)
{
    // FromHex ignores an unpaired last digit: "ABC" gives the single byte AB.
    const std::vector<uint8_t> bytes = FromHex(hex);
    ASSERT_TRUE(buffer.Assign(bytes.data(), static_cast<int32_t>(bytes.size())));
}
