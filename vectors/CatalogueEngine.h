#pragma once

// Every call a vector check makes into the program's engine, made the way the window makes
// them (a catalogue cell, a cipher context given its key and IV as bytes, the buffer-level
// operations, the authentication by catalogue digest and the context's derivations) and the way
// the command line makes them (the context's streamed operations and the streamed MAC or digest,
// the message in pieces, with any nonce and tag length the mode allows and empty messages).

#include <cstdint>
#include <optional>
#include <string>

#include "VectorFile.h"
#include "crypto/catalogue/CipherTable.h"
#include "crypto/kdf/KeyGeneration.h"
#include "crypto/mac/ParamMacCtx.h"

namespace vectors::engine {

// What one operation gave: whether it succeeded, the number of the engine's result for messages
// (the cipher and authentication operations) and the output bytes.
struct Outcome {
    bool ok = false;
    int code = -1;
    Bytes bytes;
};

// Whether the window's buffers hold a text of this many bytes (65534 at most); the streamed
// operations take any size.
bool WindowHolds(size_t bytes);

int KeyLength(Veltra::Cell cell);
// Whether the cell runs with a key of this length: its own, or another its cipher allows
// (Blowfish, CAST5, RC4), which the operations below then set.
bool TakesKeyLength(Veltra::Cell cell, size_t length);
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

// Streamed, the message in pieces of a few bytes (a cell that takes the whole message at once, in
// one), PKCS#7 padding off; an empty iv or nonce leaves the cell's IV length. The AAD is a list of
// strings, as AES-SIV takes it; the other AEAD cells take one.
Outcome StreamEncrypt(Veltra::Cell cell, const Bytes& key, const Bytes& iv, const Bytes& in);
Outcome StreamDecrypt(Veltra::Cell cell, const Bytes& key, const Bytes& iv, const Bytes& in);
// A stream cipher (RC4) streamed with the first drop bytes of its keystream dropped.
Outcome StreamEncryptDropping(Veltra::Cell cell, const Bytes& key, uint64_t drop, const Bytes& in);
Outcome StreamDecryptDropping(Veltra::Cell cell, const Bytes& key, uint64_t drop, const Bytes& in);
Outcome StreamAeadEncrypt(Veltra::Cell cell, const Bytes& key, const Bytes& nonce,
                          const std::vector<Bytes>& aad, const Bytes& in, size_t tagLength, Bytes& tag);
Outcome StreamAeadDecrypt(Veltra::Cell cell, const Bytes& key, const Bytes& nonce,
                          const std::vector<Bytes>& aad, const Bytes& in, const Bytes& tag);
// The nonce and tag lengths the streamed AEAD operations take for a cell.
bool TakesNonceLength(Veltra::Cell cell, size_t length);
bool TakesTagLength(Veltra::Cell cell, size_t length);

// Digest (empty key) or MAC (HMAC, or Poly1305 for its entry) of a catalogue digest: the buffers
// take no empty data; the stream does.
Outcome Authenticate(Veltra::DigestId d, const Bytes& key, const Bytes& data);
Outcome StreamAuthenticate(Veltra::DigestId d, const Bytes& key, const Bytes& data);

// The key the derivation fills for cell, as long as the cell's key.
Outcome Pbkdf2(Veltra::Cell cell, const Bytes& pass, const Bytes& salt, Veltra::DigestId digest,
               int32_t iterations);
Outcome Scrypt(Veltra::Cell cell, const Bytes& pass, const Bytes& salt, int32_t n, int32_t r, int32_t p);
// Whether scrypt with these parameters stays within the memory the window allows it.
bool ScryptFitsWindowLimit(int32_t n, int32_t r, int32_t p);

// The command line's MACs and digests with their parameters (CMAC's cipher, SHAKE's length, ...),
// streamed in pieces as StreamAuthenticate streams, or whole in one piece (for the Monte Carlo
// files' hundred thousand short messages).
Outcome StreamMac(Veltra::DigestId d, const Bytes& key, const Bytes& data, const Veltra::MacParams& params);
Outcome WholeMac(Veltra::DigestId d, const Bytes& key, const Bytes& data, const Veltra::MacParams& params);
// The raw output of a derivation, length bytes of it, as derive --length makes it.
Outcome DeriveRaw(const Veltra::KeyGenParams& params, const Bytes& pass, const Bytes& salt, size_t length);

} // namespace vectors::engine
