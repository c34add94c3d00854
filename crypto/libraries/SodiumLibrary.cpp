#include "crypto/libraries/SodiumLibrary.h"

#include <dlfcn.h>

namespace Veltra {

namespace {

// The library's name since libsodium 1.0.15; crypto_core_hchacha20 is there since 1.0.12.
constexpr const char* kLibraryName = "libsodium.so.23";

const SodiumLibrary* Load()
{
    // Kept loaded to the end of the process, as libgcrypt is.
    void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return nullptr;
    static SodiumLibrary functions;
    decltype(&sodium_init) init = nullptr;
    init = reinterpret_cast<decltype(init)>(dlsym(library, "sodium_init"));
    functions.hchacha20 =
        reinterpret_cast<decltype(functions.hchacha20)>(dlsym(library, "crypto_core_hchacha20"));
    // sodium_init gives 1 when the library was initialised before, -1 on a failure.
    if (init == nullptr || functions.hchacha20 == nullptr || init() < 0) {
        dlclose(library);
        return nullptr;
    }
    return &functions;
}

} // namespace

const SodiumLibrary* Sodium()
{
    static const SodiumLibrary* const library = Load();
    return library;
}

} // namespace Veltra
