#pragma once

// Every call the conformance test makes into the program's engine, made the way the window makes
// them: a catalogue cell, a cipher context given its key and IV as bytes, the buffer-level
// operations, the authentication by catalogue digest and the context's derivations.

#include <cstdint>
#include <optional>
#include <string>

#include "VectorFile.h"
#include "crypto/CipherTable.h"

namespace engine {

// What one operation gave: whether it succeeded, the number of the engine's result for messages
// (the cipher and authentication operations) and the output bytes.
struct Outcome {
    bool ok = false;
    int code = -1;
    Bytes bytes;
};

int KeyLength(Veltra::Cell cell);
int IvLength(Veltra::Cell cell);
int BlockSize(Veltra::Cell cell);
// The catalogue digest the library knows by this name ("sha256"), if the catalogue has it.
std::optional<Veltra::DigestId> DigestByLibraryName(const char* libraryName);

// Plain and key wrap cells; an empty iv leaves the cell's default one.
Outcome Encrypt(Veltra::Cell cell, const Bytes& key, const Bytes& iv, const Bytes& in);
Outcome Decrypt(Veltra::Cell cell, const Bytes& key, const Bytes& iv, const Bytes& in);
// AEAD cells with the window's 16-byte tag.
Outcome AeadEncrypt(Veltra::Cell cell, const Bytes& key, const Bytes& iv, const Bytes& aad, const Bytes& in,
                    Bytes& tag);
Outcome AeadDecrypt(Veltra::Cell cell, const Bytes& key, const Bytes& iv, const Bytes& aad, const Bytes& in,
                    const Bytes& tag);

// Digest (empty key) or MAC (HMAC, or Poly1305 for its entry) of a catalogue digest.
Outcome Authenticate(Veltra::DigestId d, const Bytes& key, const Bytes& data);

// The key the derivation fills for cell, as long as the cell's key.
Outcome Pbkdf2(Veltra::Cell cell, const Bytes& pass, const Bytes& salt, Veltra::DigestId digest,
               int32_t iterations);
Outcome Scrypt(Veltra::Cell cell, const Bytes& pass, const Bytes& salt, int32_t n, int32_t r, int32_t p);
// Whether scrypt with these parameters stays within the memory the window allows it.
bool ScryptFitsWindowLimit(int32_t n, int32_t r, int32_t p);

} // namespace engine
