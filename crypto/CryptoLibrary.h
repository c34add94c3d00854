#pragma once

#include <cstdint>

#include <openssl/evp.h>

// The few crypto-library services the window and the command line need directly, so that only
// crypto/ calls OpenSSL.
namespace Veltra {

constexpr int kMacHmac = EVP_PKEY_HMAC;
constexpr int kMacCmac = EVP_PKEY_CMAC;
constexpr int kMacPoly1305 = EVP_PKEY_POLY1305;
constexpr int kMacSipHash = EVP_PKEY_SIPHASH;

// A cell is AEAD when its cipher carries the AEAD flag; key wrap when its mode is the wrap mode.
bool IsAeadCell(const EVP_CIPHER* cell);
bool IsWrapCell(const EVP_CIPHER* cell);
int CellKeyLength(const EVP_CIPHER* cell);
int CellIvLength(const EVP_CIPHER* cell);
// The digest of catalogue index i (null for SipHash and Poly1305, which name no digest).
const EVP_MD* FindDigest(int digestIndex);

bool RandomReady();
bool RandomBytes(uint8_t* out, int count);
const char* LibraryVersionText();
void CleanupLibrary();

} // namespace Veltra
