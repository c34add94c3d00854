#pragma once

#include <openssl/evp.h>

#include "crypto/catalogue/CipherTable.h"

namespace Veltra {

// XChaCha20-Poly1305 (draft-irtf-cfrg-xchacha §2.3) runs as the ChaCha20-Poly1305 cell: HChaCha20
// of the key and the first 16 bytes of its 24-byte nonce gives the subkey, and the nonce's last 8
// bytes after four zero bytes the cell's nonce (SymCryptoStream.cpp). Its cipher is that cell's.
inline constexpr Cell kXChaCha20Poly1305{CipherId::XChaCha20, ModeId::Poly1305};
constexpr int kXChaChaNonceLength = 24;
// The nonce bytes HChaCha20 takes.
constexpr int kHChaChaNonceLength = 16;

// RC4 (legacy provider), its key of 1 to kLongestKey bytes and, on request, the first bytes of its
// keystream dropped (StreamSettings::keystreamDrop).
inline constexpr Cell kRc4{CipherId::Rc4, ModeId::Stream};

// XAES-256-GCM (C2SP XAES-256-GCM) runs as the AES-256 GCM cell: a key derived from the AES-256
// key and the first 12 bytes of its 24-byte nonce by CMAC of two single blocks, and the nonce's
// last 12 bytes as the GCM nonce (SymCryptoStream.cpp).
inline constexpr Cell kXAes256Gcm{CipherId::XAes256, ModeId::Gcm};
constexpr int kXAesNonceLength = 24;
// The nonce bytes the key derivation takes.
constexpr int kXAesDerivationNonceLength = 12;

// The library's cipher of one of CommandLineCells: AES-GCM-SIV and AES-SIV from our AEAD provider
// (AeadProvider.h), which is loaded then, and XChaCha20-Poly1305's as above. Fetched when first
// asked for, since a fetch costs a run's start-up what few runs need; null for any other cell or
// when it cannot be had.
const EVP_CIPHER* CommandLineCipher(Cell cell);
// Its name, in lower case ("aes-128-gcm-siv"); null for any other cell.
const char* CommandLineCipherName(Cell cell);
// Its key and IV lengths as listed with it; 0 for any other cell.
int CommandLineKeyLength(Cell cell);
int CommandLineIvLength(Cell cell);
// Frees the fetched ciphers and unloads our AEAD provider.
void ReleaseCommandLineCiphers();

} // namespace Veltra
