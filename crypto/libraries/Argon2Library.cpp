#include "crypto/libraries/Argon2Library.h"

#include <dlfcn.h>

namespace Veltra {

namespace {

// The library's name in Debian since its first packaging.
constexpr const char* kLibraryName = "libargon2.so.1";

const Argon2Library* Load()
{
    // Kept loaded to the end of the process, as libgcrypt is.
    void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return nullptr;
    static Argon2Library functions;
    functions.derive = reinterpret_cast<decltype(functions.derive)>(dlsym(library, "argon2_ctx"));
    functions.errorMessage =
        reinterpret_cast<decltype(functions.errorMessage)>(dlsym(library, "argon2_error_message"));
    if (functions.derive == nullptr || functions.errorMessage == nullptr) {
        dlclose(library);
        return nullptr;
    }
    return &functions;
}

} // namespace

const Argon2Library* Argon2()
{
    static const Argon2Library* const library = Load();
    return library;
}

} // namespace Veltra
