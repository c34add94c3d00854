#include "crypto/libraries/GcryptLibrary.h"

#include <dlfcn.h>

namespace Veltra {

namespace {

// The library's name since libgcrypt 1.6; the version check below asks for the one built against,
// 1.10 at least for GCM-SIV.
constexpr const char* kLibraryName = "libgcrypt.so.20";
static_assert(GCRYPT_VERSION_NUMBER >= 0x010a00, "GCM-SIV needs libgcrypt 1.10 or later");

template <typename Function> bool Bind(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

bool Initialise(void* library)
{
    decltype(&gcry_control) control = nullptr;
    decltype(&gcry_check_version) checkVersion = nullptr;
    if (!Bind(library, "gcry_control", control) || !Bind(library, "gcry_check_version", checkVersion))
        return false;
    if (checkVersion(GCRYPT_VERSION) == nullptr)
        return false;
    // Key material stays in our own (wiped) memory; libgcrypt's secure heap is not needed.
    if (!control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
        control(GCRYCTL_DISABLE_SECMEM, 0);
        control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    }
    return true;
}

const GcryptLibrary* Load()
{
    // Kept loaded to the end of the process: cipher contexts may outlive any owner we could name.
    void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return nullptr;
    static GcryptLibrary functions;
    const bool bound = Bind(library, "gcry_check_version", functions.checkVersion) &&
                       Bind(library, "gcry_cipher_open", functions.cipherOpen) &&
                       Bind(library, "gcry_cipher_close", functions.cipherClose) &&
                       Bind(library, "gcry_cipher_setkey", functions.cipherSetKey) &&
                       Bind(library, "gcry_cipher_setiv", functions.cipherSetIv) &&
                       Bind(library, "gcry_cipher_encrypt", functions.cipherEncrypt) &&
                       Bind(library, "gcry_cipher_decrypt", functions.cipherDecrypt) &&
                       Bind(library, "gcry_cipher_authenticate", functions.cipherAuthenticate) &&
                       Bind(library, "gcry_cipher_gettag", functions.cipherGetTag) &&
                       Bind(library, "gcry_cipher_checktag", functions.cipherCheckTag) &&
                       Bind(library, "gcry_cipher_ctl", functions.cipherCtl);
    if (!bound || !Initialise(library)) {
        dlclose(library);
        return nullptr;
    }
    return &functions;
}

} // namespace

const GcryptLibrary* Gcrypt()
{
    static const GcryptLibrary* const library = Load();
    return library;
}

} // namespace Veltra
