#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/Problem.h"

// The options of a command, read once from its command line: one field per option, so that the
// commands read fields and no option is looked up by its name. A value stays the text given: each
// command checks and converts it where its messages come in their order. Values may be secrets
// given on the command line, so they are wiped when the object goes.
struct Options {
    using Text = std::optional<std::string>;
    // A value of an option that may be given more than once, with the option's name (without "--").
    struct Repeated {
        std::string name;
        std::string value;
    };

    Options() = default;
    ~Options();
    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;

    // Every command. --json is set even when the command line holds an error after it or before
    // it, so that the error is given as JSON too (see ParseOptions).
    bool help = false;
    bool json = false;
    // The cell: encrypt, decrypt and derive.
    Text cipher, mode;
    // The key, IV and AEAD values: encrypt and decrypt; key, pad-key and weak-key for mac and verify
    // too, weak-key for derive.
    Text key, iv, tag, tagLen;
    // Encrypt and decrypt: the parts of one blob (see Layout.h), and the IV's length in it.
    Text layout, ivLen;
    // --aad TEXT and --aad-hex HEX in the order given, each as often as given: AES-SIV takes a list
    // of strings.
    std::vector<Repeated> aad;
    bool padKey = false;
    bool weakKey = false;
    bool noPad = false;
    // The data and where the result goes; encrypt: where an AEAD tag goes.
    Text in, data, inForm, out, outForm, tagOut;
    // RC4: keystream bytes dropped.
    Text drop;
    // Encrypt and decrypt: a token format (fernet), its creation time (encrypt) and the greatest
    // age it is taken at (decrypt).
    Text format, timestamp, maxAge;
    // The openssl enc format: encrypt and decrypt.
    bool salted = false;
    bool pbkdf2 = false;
    Text md, iter;
    // The pass phrase and salt: derive, and encrypt and decrypt with --salted.
    Text pass, passForm, salt, saltForm;
    bool emptyPass = false;
    // Derive.
    Text method, n, r, p, iterations, id, length, maxMem;
    // Mac and verify (derive takes --digest too).
    Text digest, expected, form;
    // Mac and verify: KMAC's customisation string and SipHash's rounds ("C-D"); they take --cipher,
    // --iv and --length too.
    Text custom, rounds;
    // Derive: HKDF's, KBKDF's and X9.63's info; Argon2's secret, memory and passes (its
    // associated data is --aad or --aad-hex).
    Text info, secret, m, t;
    // Diagnose (key-form for encrypt and decrypt too).
    Text keyForm, known, maxTrials, maxSeconds;
    // Check: the arguments that are no options.
    std::vector<std::string> operands;
};

// An option's name and whether it was given, for checks that name the options they refuse.
struct GivenOption {
    const char* name; // without the leading "--"
    bool given;
};

// The value of an option, or null when it was not given.
inline const std::string* ValueOrNull(const Options::Text& value)
{
    return value ? &*value : nullptr;
}

// Reads argv[first..argc) into options: "--name value", "--name=value" and flags of the names a
// command takes (without "--"); --help and --json are always known. An argument that is no option
// is an operand, when the command takes operands. After an error the rest is still read for --json
// standing as an option of its own (not as the value of an option that takes one, such as
// --data --json), so that the error is given in the form asked for.
bool ParseOptions(int argc, const char* const* argv, int first, std::span<const char* const> names,
                  bool takesOperands, Options& options, Problem& problem);

// Whether --json stands in argv[first..argc) as an option of its own, every option of every command
// taking its value as it would: for a command line whose command is unknown.
bool AsksForJson(int argc, const char* const* argv, int first);
