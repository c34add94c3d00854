#pragma once

#include "crypto/ciphers/SymCryptoCtx.h"
#include "crypto/ciphers/TextForm.h"

class AutoBuff;

namespace Veltra {

// What a buffer-level encryption or decryption did. The output is empty unless the result is Ok.
// No caller may drop one; the attribute has a declaration of its own, which clang-format keeps tidy.
enum class [[nodiscard]] CipherResult : int;
enum class CipherResult : int {
    Ok = 0,
    NothingToDo = 1,   // empty input; for AeadEncryptBuffer also a cipher without AEAD
    NoRoom = 3,        // the output (or tag) does not fit a buffer
    FormFailed = 11,   // the text form of the input could not be decoded, or of the output made
    CipherFailed = 12, // the cipher refused or failed; for EncryptBuffer also an AEAD cipher
};

// Whole encryptions and decryptions from buffer to buffer with the key and IV set in ctx.
CipherResult EncryptBuffer(SymCryptoCtx& ctx, const AutoBuff& in, AutoBuff& out, TextForm form);
CipherResult DecryptBuffer(SymCryptoCtx& ctx, const AutoBuff& in, AutoBuff& out, TextForm form);
// The tag is raw; tagLen 0 means 16 bytes.
CipherResult AeadEncryptBuffer(SymCryptoCtx& ctx, const AutoBuff& in, AutoBuff& out, AutoBuff& tag,
                               const AutoBuff& aad, int tagLen);
CipherResult AeadDecryptBuffer(SymCryptoCtx& ctx, const AutoBuff& in, AutoBuff& out, const AutoBuff& tag,
                               const AutoBuff& aad);

} // namespace Veltra
