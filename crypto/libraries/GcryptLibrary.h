#pragma once

#include <gcrypt.h>

namespace Veltra {

// The parts of libgcrypt that IDEA, AES-GCM-SIV and AES-SIV run on. The library is loaded when one of them
// is first used, not with the program: few runs use them, and mapping and binding the library
// (with the one it needs) costs every run, a good part of a small command line run.
struct GcryptLibrary {
    decltype(&gcry_check_version) checkVersion = nullptr;
    decltype(&gcry_cipher_open) cipherOpen = nullptr;
    decltype(&gcry_cipher_close) cipherClose = nullptr;
    decltype(&gcry_cipher_setkey) cipherSetKey = nullptr;
    decltype(&gcry_cipher_setiv) cipherSetIv = nullptr;
    decltype(&gcry_cipher_encrypt) cipherEncrypt = nullptr;
    decltype(&gcry_cipher_decrypt) cipherDecrypt = nullptr;
    decltype(&gcry_cipher_authenticate) cipherAuthenticate = nullptr;
    decltype(&gcry_cipher_gettag) cipherGetTag = nullptr;
    decltype(&gcry_cipher_checktag) cipherCheckTag = nullptr;
    decltype(&gcry_cipher_ctl) cipherCtl = nullptr;
};

// libgcrypt loaded and initialised; null when that cannot be had (a cipher it lacks fails to open). The first
// call loads it, later calls give the same answer.
const GcryptLibrary* Gcrypt();

} // namespace Veltra
