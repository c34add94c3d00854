#pragma once

#include "SymCryptoCtx.h"

class AutoBuff;

namespace Veltra {

// TextForm values.
constexpr int kFormRaw = 0;
constexpr int kFormHex = 1;
constexpr int kFormBase64 = 2;

// Whole encryptions and decryptions from buffer to buffer; each returns 0 on success, else
// 1 (nothing to do), 3 (no room), 11 (text form conversion failed) or 12 (cipher failed).
int EncryptBuffer(SymCryptoCtx& ctx, const AutoBuff& in, AutoBuff& out, int form);
int DecryptBuffer(SymCryptoCtx& ctx, const AutoBuff& in, AutoBuff& out, int form);
int AeadEncryptBuffer(SymCryptoCtx& ctx, const AutoBuff& in, AutoBuff& out, AutoBuff& tag,
                      const AutoBuff& aad, int tagLen);
int AeadDecryptBuffer(SymCryptoCtx& ctx, const AutoBuff& in, AutoBuff& out, const AutoBuff& tag,
                      const AutoBuff& aad);

} // namespace Veltra
