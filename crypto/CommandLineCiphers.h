#pragma once

#include <openssl/evp.h>

#include "CipherTable.h"

namespace Veltra {

// The library's cipher of one of CommandLineCells: AES-SIV from OpenSSL's default provider, AES-GCM-SIV
// and XChaCha20-Poly1305 from our AEAD provider (AeadProvider.h), which is loaded then. Fetched
// when first asked for, since a fetch costs a run's start-up what few runs need; null for any
// other cell or when it cannot be had.
const EVP_CIPHER* CommandLineCipher(Cell cell);
// Its name, in lower case ("aes-128-gcm-siv"); null for any other cell.
const char* CommandLineCipherName(Cell cell);
// Frees the fetched ciphers and unloads our AEAD provider.
void ReleaseCommandLineCiphers();

} // namespace Veltra
