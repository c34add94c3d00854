#pragma once

#include <array>
#include <cstdint>

#include "cli/commands/CommandContext.h"
#include "cli/io/DataReader.h"
#include "crypto/catalogue/CipherTable.h"
#include "crypto/ciphers/SymCryptoCtx.h"

// The file format `openssl enc` reads and writes: "Salted__", an 8-byte salt, then the ciphertext,
// as raw bytes or as Base64 in lines of 64 characters (its -a). The key and IV come from the pass
// phrase and the salt by BytesToKey, one round of --md (SHA-256 by default, as current OpenSSL),
// or with --pbkdf2 by PBKDF2 with --md over --iter rounds (10000 by default), key and IV drawn as one.
using Salt = std::array<uint8_t, 8>;

constexpr int kSaltedLineWidth = 64;

// Whether the command asks for the format; the options that go with it are refused without it,
// and the key and IV options with it. Cells that this format cannot hold (AEAD, key wrap and XTS,
// which `openssl enc` refuses too) are refused.
bool CheckSaltedOptions(const Options& options, Veltra::Cell cell, Problem& problem);
// Encryption's salt: --salt (8 bytes in hex) or 8 random bytes.
bool ChooseSalt(CommandContext& context, Salt& salt, Problem& problem);
// The header of the data, which gives the salt; refused when the data does not start with one.
// findForm: the form was not given, and the data tells it: raw bytes start with "Salted__", while
// the Base64 the reader expects starts "U2FsdGVkX1".
bool ReadSaltedHeader(DataReader& reader, bool findForm, Salt& salt, Problem& problem);
// The header as encryption writes it.
std::array<uint8_t, 16> SaltedHeader(const Salt& salt);
// Fills the key and IV of ctx, bound to the cell, from --pass and the salt. An empty pass phrase is
// refused unless --empty-pass asks for it (see ReadPassPhrase).
bool DeriveSaltedKey(CommandContext& context, Veltra::Cell cell, const Salt& salt, Veltra::SymCryptoCtx& ctx,
                     Problem& problem);
