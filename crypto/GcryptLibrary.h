#pragma once

#include <gcrypt.h>

namespace Veltra {

// The parts of libgcrypt the IDEA cipher runs on. The library is loaded when IDEA is first used,
// not with the program: few runs use IDEA, and mapping and binding the library (with the one it
// needs) costs every run, a good part of a small command line run.
struct GcryptLibrary {
    decltype(&gcry_check_version) checkVersion = nullptr;
    decltype(&gcry_cipher_open) cipherOpen = nullptr;
    decltype(&gcry_cipher_close) cipherClose = nullptr;
    decltype(&gcry_cipher_setkey) cipherSetKey = nullptr;
    decltype(&gcry_cipher_setiv) cipherSetIv = nullptr;
    decltype(&gcry_cipher_encrypt) cipherEncrypt = nullptr;
    decltype(&gcry_cipher_decrypt) cipherDecrypt = nullptr;
};

// libgcrypt loaded and initialised, with IDEA available; null when that cannot be had. The first
// call loads it, later calls give the same answer.
const GcryptLibrary* Gcrypt();

} // namespace Veltra
