#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "crypto/catalogue/CipherTable.h"

// What diagnose knows of a ciphertext that will not decrypt: the input and what the user believes
// the key, IV, cipher, mode, tag and AAD are, each as given (a secret as its option's value, which
// may be a reference such as env:NAME).
struct DiagnoseBelief {
    std::string input;         // the input's text or bytes as read
    std::string inputForm;     // --in-form, or empty: not said
    std::string inputOption;   // how the command reproduces it: "--in PATH", or empty (--data)
    std::vector<uint8_t> key;  // --key's value as read (text), empty: none
    std::string keyForm;       // --key-form, or empty: hex
    std::string keyReference;  // env:NAME or file:PATH to print, never the value
    std::vector<uint8_t> pass; // --pass as read
    std::string passReference;
    std::vector<uint8_t> iv;  // --iv's text, empty: not given
    std::vector<uint8_t> tag; // --tag's text
    std::vector<uint8_t> aad; // --aad's bytes
    bool aadGiven = false;
    std::vector<Veltra::CipherId> ciphers; // the cipher said, or the candidates
    bool cipherSaid = false;
    std::vector<Veltra::ModeId> modes; // the mode said first, then the others tried
    bool modeSaid = false;
    std::string known; // a piece of the cleartext

    DiagnoseBelief() = default;
    ~DiagnoseBelief();
    DiagnoseBelief(const DiagnoseBelief&) = delete;
    DiagnoseBelief& operator=(const DiagnoseBelief&) = delete;
};

// How strongly a candidate's result shows it is the one.
enum class Evidence {
    None,
    Possible,   // a cipher without padding gives printable text
    Likely,     // valid padding and printable text, or the text readable while the tag fails
    Conclusive, // an AEAD tag or key-unwrap check passes, or the known cleartext is found in text
};

// One entry of the table: a way to read the input, key, IV and tag with a cell.
struct Candidate {
    Veltra::Cell cell{};
    size_t reading = 0;            // which reading of the input (DiagnoseTable::readings)
    size_t ctStart = 0, ctEnd = 0; // the ciphertext within it
    std::vector<uint8_t> key, iv;  // iv: an AEAD cipher's nonce
    std::vector<uint8_t> tag;      // AEAD: the tag to check
    bool padding = true;
    bool withAad = false;
    // GCM checked as CTR (its keystream from counter 2): readable text while the tag fails.
    bool keystreamOnly = false;
    int cost = 0;                     // how many things differ from what the user said
    std::vector<std::string> changes; // what they are, in words
    std::vector<std::string> args;    // the decrypt command's options that reproduce it

    Candidate() = default;
    Candidate(const Candidate&) = default;
    Candidate& operator=(const Candidate&) = default;
    // The key is wiped with every copy that goes.
    ~Candidate();
};

// A reading of the input: its bytes and how they were read.
struct InputReading {
    std::vector<uint8_t> bytes;
    std::string how;   // "hex", "Base64", ...
    std::string form;  // the --in-form that reads it as decrypt reads the input
    bool exact = true; // decrypt reads the input itself this way (else the bytes go in as hex)
    int cost = 0;
};

// The bounded table of usual mismatches: the input's form, the key's and IV's forms and places,
// the tag's place and length, the mode, the padding, a CTR counter's start, and openssl enc's
// derivations. Built whole before any is tried, so that its size is known.
struct DiagnoseTable {
    std::vector<InputReading> readings;
    std::vector<Candidate> candidates;
    std::vector<std::string> tried; // the dimensions, for "nothing fits"
};

bool BuildDiagnoseTable(const DiagnoseBelief& belief, DiagnoseTable& table, std::string& error);
