/*
 * Computes a MAC or digest of the input, then prints it or compares it with an expected value.
 * RunMac and RunVerify share their path: ReadMacInputs settles the algorithm, its options, the
 * input form and the key, and Authenticate then streams the data through an AuthStream. Whether a
 * key was given is carried by key.IsEmpty() alone, which decides between HMAC and a bare digest in
 * the names and verdicts. Options and key are checked before the data is opened, so a wrong option
 * is reported without reading a large input first.
 */
#include "cli/commands/MacCommand.h"

#include <algorithm>

#include "cli/options/Choices.h"
#include "cli/io/DataInput.h"
#include "cli/io/DataReader.h"
#include "cli/report/JsonObject.h"
#include "cli/io/PieceBuffer.h"
#include "cli/options/MacOptions.h"
#include "buffer/AutoBuff.h"
#include "crypto/mac/Authentication.h"
#include "crypto/catalogue/CipherTable.h"
#include "crypto/mac/MacCtx.h"

namespace {

// ReadMacInputs serves both commands, so an option it reads belongs in this list and in
// kVerifyOptions. The two differ only in the value's side: --out-form here, --expected and --form
// there.
const char* const kMacOptions[] = {
    "digest",   "key",    "in", "data",   "in-form", "out-form", "pad-key",
    "weak-key", "cipher", "iv", "custom", "length",  "rounds",
};

const char* const kVerifyOptions[] = {
    "digest",  "key",      "in",     "data", "in-form", "expected", "form",
    "pad-key", "weak-key", "cipher", "iv",   "custom",  "length",   "rounds",
};

// The algorithm as the results name it: "SipHash", "CMAC-AES-128", "HMAC-SHA3-256" or the bare
// digest.
std::string AlgorithmName(Veltra::DigestId d, bool keyed, const MacOptions& mac)
{
    // The HMAC prefix needs both a key and an algorithm that can do without one. Bare digests and
    // the MACs proper go to ShapedName, which also sees the MAC options.
    return keyed && !Veltra::AuthNeedsKey(d) ? "HMAC-" + std::string(Veltra::DisplayName(d))
                                             : ShapedName(d, mac);
}

// Whether a key of this many hex digits goes to the MAC: Poly1305's key is r and s, 16 bytes each,
// and zero bytes in either make tags easy to forge, so a short one is not zero-padded without
// --pad-key (a long one is cut with it too). SipHash is brought to length as the window does.
bool CheckKeyLength(const Options& options, Veltra::DigestId d, int32_t digits, Problem& problem)
{
    // HMAC takes a key of any length, so padding has no meaning there, and the option is refused
    // instead of being passed over.
    if (options.padKey && !Veltra::AuthNeedsKey(d))
        return problem.Set(kExitUsage,
                           "--pad-key applies to the keys of SipHash and Poly1305, which have one length");
    // Counted in hex digits, not bytes, which is why the caller passes twice the key's length.
    const int32_t wanted = Veltra::AuthKeyDigits(d);
    // Only Poly1305 can fail here. A 20-byte key comes in as 40 digits against 64 and is refused
    // unless --pad-key is given; SipHash passes at any length and is brought to size by
    // ReadMacInputs.
    if (d != Veltra::DigestId::Poly1305 || digits == wanted || options.padKey)
        return true;
    return problem.Set(kExitBadInput,
                       "--key has " + ByteCount(digits / 2) +
                           "; Poly1305 takes a 32-byte key (64 hex digits), whose zero-padding "
                           "would make tags easy to forge. --pad-key pads or cuts it with zero "
                           "bytes as the window does");
}

// Reads the digest choice, the key (hex bytes, normalised for SipHash and Poly1305 as the window
// does) and the data's form.
bool ReadMacInputs(CommandContext& context, Veltra::DigestId& d, AutoBuff& key, MacOptions& mac,
                   TextForm& inForm, Problem& problem)
{
    // The default stands unless --digest names another. The algorithm must be settled first,
    // because the MAC options and the key rules below depend on it.
    d = Veltra::kDefaultAuthDigest;
    if (context.options.digest && !ChooseAuthAlgorithm(*context.options.digest, d, problem))
        return false;
    if (!ReadMacOptions(context, d, mac, problem))
        return false;
    if (!ReadFormOption(context.options.inForm, "in-form", TextForm::Text,
                        {TextForm::Text, TextForm::Hex, TextForm::Base64}, inForm, problem))
        return false;

    // The key stays empty on the path without --key, and the callers take an empty key to mean a
    // bare digest.
    key.Clear();
    const Options::Text& value = context.options.key;
    if (!value) {
        // Without a key only the plain digests may go on, as SipHash, KMAC and the like have no
        // unkeyed form here.
        if (Veltra::AuthNeedsKey(d))
            return problem.Set(kExitUsage, std::string("--key is missing: ") + Veltra::DisplayName(d) +
                                               " is a MAC and needs a key");
    } else {
        // An empty key would quietly turn a MAC into a bare digest, which anyone can compute.
        if (!context.input.ReadOption("--key", *value, key, problem) || !DecodeHex(key, "--key", problem))
            return false;
        // The length as typed, kept because key is resized below while the checks, the padding and
        // the note all need the original.
        const int32_t given = key.Length();
        if (!CheckKeyLength(context.options, d, 2 * given, problem) ||
            !CheckMacKeyLength(d, mac, given, problem))
            return false;
        // HMAC is defined over a digest of one output length.
        if (!Veltra::AuthNeedsKey(d) && Veltra::AuthOutputLengths(d).most != 0)
            return problem.Set(kExitUsage, std::string(Veltra::DisplayName(d)) +
                                               " has an output of any length, which HMAC does not take: "
                                               "KMAC is its MAC");
        // The window's box: zero bytes after a short key, a long one cut.
        const int32_t wanted = Veltra::AuthKeyDigits(d) / 2;
        // wanted is 0 where there is no single key length, and the key is then left alone. For
        // SipHash, with 16 bytes, a 10-byte key keeps its 10 and gets 6 zero bytes from offset 10
        // on, while a 20-byte key loses its last 4.
        if (wanted > 0 && given != wanted) {
            key.SetLength(std::min(given, wanted));
            key.Terminate();
            if (given < wanted && !key.FillAt(0, wanted - given, given))
                return problem.Set(kExitFailed, "--key: out of memory");
            // The key in use is no longer the one typed, so the user is told. Another tool given
            // the same short or long key may well compute a different value.
            context.reporter.Note(std::string("the ") + Veltra::DisplayName(d) + " key of " +
                                  ByteCount(given) + " was " +
                                  (given < wanted ? "padded with zero bytes" : "cut") + " to " +
                                  std::to_string(wanted) + " bytes, as the window does");
        }
        // Comes after the padding so that it judges the key really used: a 16-byte Poly1305 key
        // padded under --pad-key has a zero s half, and is refused unless --weak-key is given too.
        return CheckWeakKey(Veltra::MacKeyWeakness(d, key.Bytes()), "--key", context.options.weakKey,
                            problem);
    }
    // Reached only for a digest without a key, where there is nothing for the option to allow.
    if (context.options.weakKey)
        return problem.Set(kExitUsage, "--weak-key applies to a --key; a digest takes none");
    return true;
}

std::string Failed(Veltra::DigestId d, bool keyed, const MacOptions& mac, const Veltra::AuthResult& result)
{
    return AlgorithmName(d, keyed, mac) + " failed (crypto library result " + std::to_string(result.Code()) +
           ")";
}

// The MAC or digest of the data, which goes through in pieces, as raw bytes.
bool Authenticate(CommandContext& context, Veltra::DigestId d, const AutoBuff& key, const MacOptions& mac,
                  TextForm inForm, AutoBuff& value, Problem& problem)
{
    DataReader reader;
    if (!reader.Open(context, inForm, problem))
        return false;
    Veltra::AuthStream stream;
    // An empty key starts a bare digest, and a key with a plain digest starts HMAC.
    Veltra::AuthResult result = stream.Start(d, key.Bytes(), mac.params);
    PieceBuffer piece(kFirstPiece);
    bool read = true;
    // got starts at 1 only to let the loop begin; a read that gives 0 bytes is the end of the
    // input. Empty input therefore makes one Update of no bytes and goes on to Finish, which gives
    // the MAC or digest of the empty message.
    for (size_t got = 1; result.Ok() && got > 0;) {
        // The size is worked out anew for each round from what the reader has counted so far,
        // starting from kFirstPiece.
        piece.Resize(PieceSize(reader.Count()));
        read = reader.Read(piece.Span(), got, problem);
        piece.Use(got);
        // Leaves before Update, so that bytes of a failed read never enter the computation.
        if (!read)
            break;
        result = stream.Update({piece.Data(), got});
    }
    // Looked at before result, which may still be Ok after a failed read. The reader has already
    // filled in problem.
    if (!read)
        return false;
    if (result.Ok())
        result = stream.Finish(value);
    // An empty value counts as a failure even when the result is Ok; otherwise verify could
    // compare nothing with an empty --expected and call it a match.
    if (!result.Ok() || value.IsEmpty())
        return problem.Set(kExitFailed, Failed(d, !key.IsEmpty(), mac, result));
    return true;
}

// What verify says: HMAC as the window's Verify says it, the others by their names.
std::string Verdict(Veltra::DigestId d, bool keyed, bool match)
{
    // Stays HMAC for any keyed digest, without naming which one: a keyed SHA-256 gives "HMAC
    // matches data", the same digest without a key "SHA-256 digest matches data".
    std::string what = "HMAC";
    if (Veltra::AuthNeedsKey(d))
        what = Veltra::DisplayName(d);
    else if (!keyed)
        what = std::string(Veltra::DisplayName(d)) + " digest";
    return what + (match ? " matches data" : " does NOT match data");
}

int RunMac(CommandContext& context)
{
    Problem problem;
    TextForm outForm = TextForm::Hex;
    TextForm inForm = TextForm::Text;
    Veltra::DigestId d{};
    AutoBuff key;
    MacOptions mac;
    AutoBuff raw;
    // Runs from cheap to costly and stops at the first failure, so a wrong --out-form is found
    // before the key is read or the data goes through.
    if (!ReadFormOption(context.options.outForm, "out-form", TextForm::Hex, {TextForm::Hex, TextForm::Base64},
                        outForm, problem) ||
        !ReadMacInputs(context, d, key, mac, inForm, problem) ||
        !Authenticate(context, d, key, mac, inForm, raw, problem))
        return context.reporter.Fail(problem);

    const std::string value = EncodeForm(raw.Data(), raw.Length(), outForm);
    TextSink& out = context.reporter.Out();
    if (context.reporter.Json())
        out << JsonObject()
                   .Add("algorithm", AlgorithmName(d, !key.IsEmpty(), mac))
                   .Add("form", TextFormName(outForm))
                   .Add("mac", value)
                   .Text()
            << '\n';
    else
        out << value << '\n';
    return kExitOk;
}

int RunVerify(CommandContext& context)
{
    Problem problem;
    TextForm form = TextForm::Hex;
    TextForm inForm = TextForm::Text;
    Veltra::DigestId d{};
    AutoBuff key;
    MacOptions mac;
    AutoBuff expected;
    AutoBuff computed;
    const Options::Text& expectedValue = context.options.expected;
    if (!ReadFormOption(context.options.form, "form", TextForm::Hex, {TextForm::Hex, TextForm::Base64}, form,
                        problem))
        return context.reporter.Fail(problem);
    // Tested before anything is read, so that forgetting the option does not first use up standard
    // input.
    if (!expectedValue)
        return context.reporter.Fail({kExitUsage, "--expected is missing: the value mac gave"});
    // The expected value is read and decoded before the data goes through, so a malformed one is
    // reported at once and not after a long input.
    if (!ReadMacInputs(context, d, key, mac, inForm, problem) ||
        !context.input.ReadOption("--expected", *expectedValue, expected, problem) ||
        !DecodeForm(expected, form, "--expected", problem) ||
        !Authenticate(context, d, key, mac, inForm, computed, problem))
        return context.reporter.Fail(problem);

    // Compared in constant time, lengths first.
    const bool match = Veltra::SameBytes(computed.Bytes(), expected.Bytes());
    const std::string message = Verdict(d, !key.IsEmpty(), match);
    TextSink& out = context.reporter.Out();
    if (context.reporter.Json())
        out << JsonObject()
                   .Add("algorithm", AlgorithmName(d, !key.IsEmpty(), mac))
                   .Add("match", match)
                   .Add("message", message)
                   .Text()
            << '\n';
    else
        out << message << '\n';
    // A mismatch is an answer and not an error: it is printed like a match, in JSON too, and only
    // the exit code differs. It does not pass through reporter.Fail, which is kept for a check
    // that could not be carried out.
    return match ? kExitOk : kExitAuthFailed;
}

} // namespace

// The help repeats lengths and defaults that are enforced elsewhere, in CheckKeyLength and in the
// MacOptions functions. A change there has to be made in this text as well.
const Command kMacCommand = {
    "mac",
    "compute a MAC or digest as the window's Authenticate does",
    kMacOptions,
    R"(Usage: varnel-cli mac [--digest NAME] [--key HEX] [options]

Computes the MAC of the input with a key, or its digest without one, as the window's
Authenticate does, and prints it. The input may be of any size (it goes through in pieces)
and may be empty.

  --digest NAME     SipHash, Poly1305, or a digest for HMAC: Blake2-S, Blake2-B, SHA3-224,
                    SHA3-256 (default), SHA3-384, SHA3-512, SHA-224, SHA-256, SHA-384,
                    SHA-512, SM3, SHA-1, RipeMD160, Whirlpool, MD5 (library names such as
                    sha256 or blake2s256 too)
                    and SHA-512/224, SHA-512/256; the digests SHAKE128 and SHAKE256 (no
                    key, see --length); the MACs CMAC, GMAC, KMAC128, KMAC256, BLAKE2b-MAC and
                    BLAKE2s-MAC (keyed BLAKE2, RFC 7693)
  --cipher NAME     CMAC: its block cipher, as the window names it: any of 8- or 16-byte
                    blocks (AES-128 ... DES); GMAC: one with a GCM mode (AES-128, AES-192,
                    AES-256, ARIA-128, ARIA-192, ARIA-256). The key is the cipher's
  --iv HEX          GMAC: the nonce, 1 byte at least (12 is GCM's choice)
  --custom TEXT     KMAC: the customisation string S (its bytes as given; default empty)
  --length N        output bytes: KMAC any (default 32 for KMAC128, 64 for KMAC256),
                    BLAKE2b-MAC 1 to 64 (default 64), BLAKE2s-MAC 1 to 32 (default 32),
                    SipHash 8 or 16 (default 16), SHAKE128 and SHAKE256 any (default 32 and
                    64); at most 65534
  --rounds C-D      SipHash: compression and finalisation rounds (default 2-4; 1-3 and 4-8
                    are other libraries' choices)
  --key HEX         the key in hex: HMAC takes any length; SipHash takes 16 bytes, and a key
                    of another length is padded with zero bytes or cut, as the window does (a
                    note says so); Poly1305 takes exactly 32 (see --pad-key); CMAC and GMAC
                    their cipher's key, KMAC 4 to 512 bytes, BLAKE2b-MAC 1 to 64, BLAKE2s-MAC
                    1 to 32. Without --key a digest is computed; the MACs need a key
  --pad-key         Poly1305: pad a short key with zero bytes or cut a long one, as the window
                    does; zero bytes in its r or s half make tags easy to forge
  --weak-key        take an all-zero key, or a Poly1305 key with a zero r or s half, which
                    are refused otherwise
  --data TEXT       the input on the command line
  --in FILE         the input from a file (default: standard input; - too)
  --in-form FORM    text (default: the bytes as they are), hex or base64
  --out-form FORM   hex (default, upper case) or base64
  --json            print one JSON object: algorithm, form, mac
  --help            show this text

--key also takes file:PATH, env:NAME or - (standard input) instead of the value.
Example (SHA-256 of a file, any size; --json prints algorithm, form and mac):
  varnel-cli mac --digest sha256 --in big.iso
Exit codes: 0 ok, 2 usage error, 3 bad input, 4 operation failed.
)",
    RunMac,
};

// The help's exit code 1 is the kExitAuthFailed that RunVerify returns for a mismatch, so scripts
// can tell it from codes 2 to 4, where no comparison took place.
const Command kVerifyCommand = {
    "verify",
    "check a MAC or digest as the window's Verify does",
    kVerifyOptions,
    R"(Usage: varnel-cli verify [--digest NAME] [--key HEX] --expected VALUE [options]

Recomputes the MAC (or digest) of the input as mac does and compares it with the expected
value in constant time. Prints "HMAC matches data" and exits 0, or prints
"HMAC does NOT match data" and exits 1; a bare digest is named as such ("SHA-256 digest
matches data"), SipHash and Poly1305 by their names.

  --digest, --key, --pad-key, --weak-key, --data, --in, --in-form, --cipher, --iv,
  --custom, --length, --rounds     as for mac
  --expected VALUE  the value mac gave (also file:PATH, env:NAME or -)
  --form FORM       the form of the expected value: hex (default) or base64
  --json            print one JSON object: algorithm, match, message
  --help            show this text

Example (SHA-256 of the empty message):
  varnel-cli verify --digest sha256 --data '' --expected E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855

Exit codes: 0 match, 1 no match, 2 usage error, 3 bad input, 4 the computation failed.
)",
    RunVerify,
};
