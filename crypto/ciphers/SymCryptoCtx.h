#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "crypto/ciphers/BaseCryptoCtx.h"
#include "crypto/catalogue/CatalogueInfo.h"
#include "crypto/catalogue/CipherTable.h"

class AutoBuff;

namespace Veltra {

// What a streamed encryption or decryption step did. No caller may drop one; the attribute has a
// declaration of its own, which clang-format keeps tidy.
enum class [[nodiscard]] StreamResult : int;
enum class StreamResult : int {
    Ok = 0,
    NoCipher,       // no cipher is bound, or the library would not start it
    NotAead,        // a nonce, AAD or tag given to a cipher that is not AEAD
    BadNonceLength, // a nonce length the mode does not allow
    BadTagLength,   // a tag length the mode does not allow, or an expected tag of another length
    TooLong,        // more than a whole-message cipher takes (kWholeMessageLimit) or the cipher's
                    // standard allows (MessageLimit), or more AAD strings than S2V takes
    Misuse,         // a step without a start, an output without the room asked for, or a
                    // whole-message cipher's message in pieces or of another length than announced
    NotWholeBlocks, // ECB or CBC without padding, or a padded ciphertext, that is not whole blocks
    CipherFailed,   // the library refused the data: a bad final padding, an XTS key with equal
                    // halves, a wrap of a length it does not take, a failed unwrap
    TagMismatch,    // AEAD decryption: the tag does not match; all output given is to be dropped
};

// How a streamed operation runs. The spans are read during StartEncryptStream or
// StartDecryptStream only.
struct StreamSettings {
    // ECB and CBC add PKCS#7 padding; without it the message must be whole blocks.
    bool padding = true;
    // AEAD ciphers: the tag length (TagLengths in CatalogueInfo.h lists those allowed) and, for
    // decryption, the tag to check, which must be exactly that long.
    int tagLength = kAeadTagLength;
    std::span<const uint8_t> expectedTag;
    // The one-shot operations' tags: the leading tagLength bytes (1 to 16) of the tag GCM, OCB and
    // ChaCha20-Poly1305 compute at their full length (OCB then gives only the whole of it); CCM
    // computes the length asked for.
    bool tagPrefix = false;
    // AEAD ciphers: a nonce of any length NonceLengths allows; empty takes the IV set, of the
    // cipher's IV length.
    std::span<const uint8_t> nonce;
    // AEAD ciphers: the associated data, a list of strings. AES-SIV authenticates each as one
    // string of S2V (RFC 5297 §2.4), an empty one too, at most SivCipherCtx::kMostStrings, and
    // none when the list is empty; the other ciphers take one string at most, and an empty one is
    // the same as none.
    std::vector<std::span<const uint8_t>> aad;
    // CCM needs the message's length before its AAD and checks the one update against it.
    uint64_t messageLength = 0;
    // Stream ciphers (RC4, the bare ChaCha20): keystream bytes dropped before the first byte of the
    // message, as RC4-drop[n] does; block and AEAD ciphers take 0 only.
    uint64_t keystreamDrop = 0;
    // The whole message's length when it is known before it streams (a file): what the stream
    // would refuse for the length alone, at its end (not whole blocks) or on its way (beyond
    // MessageLimit), is refused at the start, before any output.
    std::optional<uint64_t> knownLength;
};

// The cipher context with its key and IV: selection, key and IV, the one-shot operations
// (SymCryptoCtx.cpp) and the key derivations (KeyDerivation.cpp). Its owner keeps it for as long
// as the key and IV are wanted; its destructor wipes them and frees the OpenSSL context.
class SymCryptoCtx : public BaseCryptoCtx
{
public:
    static constexpr int kIvSize = kLongestIv;
    static constexpr int kKeySize = kLongestKey;
    // What the decryptions return when they fail; 0 is the length of an empty cleartext.
    static constexpr int kFailed = -1;
    // Where the key the library runs on comes from: the key set, or one derived from it and the
    // nonce (XChaCha20-Poly1305, XAES-256-GCM).
    enum class Subkey { None, XChaCha, XAes };

    SymCryptoCtx() = default;
    ~SymCryptoCtx() override;

    int IvLength() const;
    int BlockSize() const;
    int ModeValue() const;
    // The room an operation on n bytes needs for its output: the one-shots' outCap and the stream's
    // update (StreamRoom(0): its finish).
    int OutputBound(int n) const;
    size_t StreamRoom(size_t inLength) const;

    // Binds a catalogue cell, or any library cipher whose key and IV fit the arrays; the key and IV
    // are kept.
    [[nodiscard]] bool SelectCipher(Cell cell);
    [[nodiscard]] bool SelectCipher(const EVP_CIPHER* newCipher);

    // Ciphers whose key length varies (KeyLengths in CatalogueInfo.h: Blowfish, CAST5, RC4): the
    // key length to run with, one the cipher allows; 0 goes back to the cipher's own. Selecting a
    // cipher goes back to it too.
    [[nodiscard]] bool SetKeyLength(int length);
    int KeyLength() const override;

    // Store the bytes from the start of the array, zero bytes after them, so that a short key or
    // IV is padded and a long one cut to the cipher's length. False when no byte was given.
    bool SetKey(std::span<const uint8_t> bytes);
    bool SetIv(std::span<const uint8_t> bytes);
    // Upper-case hex of the cipher's key and IV lengths of bytes, as the window shows them.
    int KeyToHex(AutoBuff& out) const;
    int IvToHex(AutoBuff& out) const;

    // One start, update and finish of the streamed operation below. The encryptions return the
    // output length, 0 on failure. The decryptions return the
    // cleartext length or kFailed; a failure after the cipher ran wipes out[0, outCap), so nothing
    // decrypted outlives it.
    int Encrypt(uint8_t* out, int outCap, const uint8_t* in, int inLen);
    int Decrypt(uint8_t* out, int outCap, const uint8_t* in, int inLen);
    int AeadEncrypt(uint8_t* out, int outCap, const uint8_t* in, int inLen, uint8_t* tag, int tagLen,
                    const uint8_t* aad, int aadLen);
    int AeadDecrypt(uint8_t* out, int outCap, const uint8_t* in, int inLen, const uint8_t* tag, int tagLen,
                    const uint8_t* aad, int aadLen);

    // Streamed operations (SymCryptoStream.cpp): start, any number of updates, finish. A cipher
    // that takes the whole message (TakesWholeMessage in CatalogueInfo.h) takes one update. An
    // update writes at most StreamRoom(in.size()) bytes and the finish at most StreamRoom(0).
    // Encryption's finish writes the tag, settings.tagLength bytes, for AEAD ciphers. A failed
    // step wipes what it wrote. The finish, or a failure, ends the stream and wipes the key schedule
    // the library holds; the key and IV stay set.
    StreamResult StartEncryptStream(const StreamSettings& settings);
    StreamResult StartDecryptStream(const StreamSettings& settings);
    StreamResult StreamUpdate(std::span<const uint8_t> in, std::span<uint8_t> out, size_t& written);
    StreamResult FinishStream(std::span<uint8_t> out, size_t& written, std::span<uint8_t> tag);
    // A decryption's expected tag, known only after its ciphertext (a tag that follows it in one
    // stream): replaces the one the start took, before the finish. Not for the modes that take the
    // message whole, whose tag is used at their one update.
    StreamResult SetTagBeforeFinish(std::span<const uint8_t> tag);

    [[nodiscard]] bool DeriveScrypt(const AutoBuff& pass, const AutoBuff& salt, int32_t n, int32_t r,
                                    int32_t p, uint64_t maxMemory);
    [[nodiscard]] bool DerivePbkdf2(const AutoBuff& pass, const AutoBuff& salt, const EVP_MD* digest,
                                    int32_t iterations);
    [[nodiscard]] bool DerivePkcs12(const AutoBuff& pass, const AutoBuff& salt, const EVP_MD* digest,
                                    int32_t iterations, int32_t id);
    // The salt's first 8 bytes count; a shorter salt is padded with zero bytes and an empty or
    // null one means no salt.
    [[nodiscard]] bool DeriveBytesToKey(const AutoBuff& pass, const EVP_MD* digest, const uint8_t* salt,
                                        int32_t saltLength, int32_t count);
    [[nodiscard]] bool GenerateRandom(bool withIv);
    [[nodiscard]] bool GenerateRandomIv();
    // Folds the pass phrase and then the salt, every byte of both, into the key.
    bool DeriveSimple(const AutoBuff& pass, const AutoBuff& salt);

    // Zeroes the key and IV and the key schedule held by the OpenSSL context; the cipher stays
    // selected.
    void WipeSecrets();

    // For tests of the message limits: counts bytes as streamed already, so that a limit of
    // hundreds of GiB is reached without streaming them.
    void CountStreamedForTest(uint64_t bytes) { stream.length += bytes; }

    // Read-only views for tests and the command line; the arrays stay owned here.
    const uint8_t* KeyBytes() const { return key; }
    const uint8_t* IvBytes() const { return iv; }
    // The cipher the OpenSSL context is bound to (null when none is).
    const EVP_CIPHER* BoundCipher() const;

private:
    std::span<uint8_t> KeyStorage();
    void ResetContext();
    bool BindCipher(ENGINE* engine);
    static int Refuse(uint8_t* out, int outCap);
    int Overhead() const;
    // A one-shot operation: the stream's start, one update into out and its finish; the length
    // written, or -1.
    int RunWhole(bool encrypt, StreamSettings settings, uint8_t* out, int outCap, std::span<const uint8_t> in,
                 std::span<uint8_t> tag);
    bool GetTag(uint8_t* buf, int len);
    bool SetTag(const uint8_t* buf, int len);
    const uint8_t* StartIv() const;
    bool IsAead() const;
    LengthRange AllowedNonces() const;
    StreamResult StartStream(bool encrypt, const StreamSettings& settings);
    StreamResult SetAeadLengths(bool encrypt, const StreamSettings& settings, size_t innerNonceLength);
    StreamResult AddAad(const StreamSettings& settings);
    StreamResult DropKeystream(uint64_t count);
    StreamResult EndStream(StreamResult result);
    bool ChecksWholeBlocks() const;
    bool WholeBlocks(uint64_t length) const;

    // Where a streamed operation stands.
    struct Stream {
        bool active = false;
        bool encrypting = true;
        bool padding = true;
        int tagLength = 0;
        int updates = 0;
        uint64_t length = 0;         // bytes given so far
        uint64_t messageLength = 0;  // CCM
        uint64_t limit = UINT64_MAX; // MessageLimit
    };

    uint8_t iv[kIvSize] = {};
    uint8_t key[kKeySize] = {};
    // XChaCha20-Poly1305 and XAES-256-GCM: the cipher is ChaCha20-Poly1305's or AES-256-GCM's, run on
    // a key derived from the key and the nonce's start (CommandLineCiphers.h).
    Subkey subkey = Subkey::None;
    // SetKeyLength's; 0: the cipher's own.
    int chosenKeyLength = 0;
    Stream stream;
};

} // namespace Veltra
