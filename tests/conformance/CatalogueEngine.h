#pragma once

// Every call the conformance test makes into the program's engine, made the way the window makes
// them: a catalogue cell, a cipher context given its key and IV as hex, the buffer-level
// operations, the authentication by catalogue digest index and the context's derivations.

#include <cstdint>
#include <string>

#include "VectorFile.h"
#include "crypto/CipherTable.h"

namespace engine {

// What one operation gave: its result code (0 is success) and its output bytes.
struct Outcome {
    int code = -1;
    Bytes bytes;
};

// The catalogue row of a cipher by its display name ("AES-128"); -1 when it has none.
int CipherRow(const std::string& displayName);
// The catalogue cell of row and mode index; null when the catalogue offers none.
const EVP_CIPHER* Cell(int row, int mode);
int KeyLength(const EVP_CIPHER* cell);
int IvLength(const EVP_CIPHER* cell);
int BlockSize(const EVP_CIPHER* cell);
// The catalogue index of a digest by its library name ("sha256"); -1 when it has none.
int DigestIndex(const char* libraryName);

// Plain and key wrap cells; an empty iv leaves the cell's default one.
Outcome Encrypt(const EVP_CIPHER* cell, const Bytes& key, const Bytes& iv, const Bytes& in);
Outcome Decrypt(const EVP_CIPHER* cell, const Bytes& key, const Bytes& iv, const Bytes& in);
// AEAD cells with the window's 16-byte tag.
Outcome AeadEncrypt(const EVP_CIPHER* cell, const Bytes& key, const Bytes& iv, const Bytes& aad,
                    const Bytes& in, Bytes& tag);
Outcome AeadDecrypt(const EVP_CIPHER* cell, const Bytes& key, const Bytes& iv, const Bytes& aad,
                    const Bytes& in, const Bytes& tag);

// Digest (empty key) or MAC (HMAC, or Poly1305 for its index) of catalogue digest index d.
Outcome Authenticate(int d, const Bytes& key, const Bytes& data);

// The key the derivation fills for cell, as long as the cell's key.
Outcome Pbkdf2(const EVP_CIPHER* cell, const Bytes& pass, const Bytes& salt, int digestIndex,
               int32_t iterations);
Outcome Scrypt(const EVP_CIPHER* cell, const Bytes& pass, const Bytes& salt, int32_t n, int32_t r, int32_t p);
// Whether scrypt with these parameters stays within the memory the window allows it.
bool ScryptFitsWindowLimit(int32_t n, int32_t r, int32_t p);

} // namespace engine
