#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "crypto/catalogue/CipherTable.h"
#include "crypto/kdf/KeyGeneration.h"
#include "crypto/catalogue/WeakKeys.h"

#include "cli/options/Options.h"
#include "cli/Problem.h"

// "AES-256 GCM", as the window's boxes show the pair.
std::string CellLabel(Veltra::Cell cell);

// The catalogue cell of --cipher with --mode by the window's names ("AES-256", "GCM"), or of
// --cipher alone as a library name of a catalogue cell ("aes-256-gcm"). Names are compared
// ignoring case, spaces, '-' and '_'.
bool ChooseCell(const Options& options, Veltra::Cell& cell, Problem& problem);
// A catalogue digest from first on, by display name ("SHA3-256") or library name ("sha3-256"), or
// one of the command line's digests (SHA-512/224, SHA-512/256, SHAKE128, SHAKE256).
bool ChooseDigest(const std::string& name, Veltra::DigestId first, Veltra::DigestId& digest,
                  Problem& problem);
// A digest or MAC for mac and verify: ChooseDigest's choices and the command line's MACs (CMAC,
// GMAC, KMAC128, KMAC256, BLAKE2b-MAC, BLAKE2s-MAC).
bool ChooseAuthAlgorithm(const std::string& name, Veltra::DigestId& digest, Problem& problem);
// A catalogue cipher by the name the window shows ("AES-128"), compared as SameName compares.
std::optional<Veltra::CipherId> FindCipherByName(const std::string& name);
// A key generation method by the window's name, ignoring case ("scrypt", "BytesToKey").
bool ChooseMethod(const std::string& name, Veltra::KeyMethod& method, Problem& problem);
// An unsigned decimal option value, at most INT32_MAX.
bool ParseCount(const std::string& option, const std::string& text, uint32_t& value, Problem& problem);
// "1 byte", "16 bytes".
std::string ByteCount(int64_t bytes);
// "a 16-byte IV", "an 8-byte key": a length and a noun with the article its number is spoken with.
std::string SizedNoun(int64_t bytes, const std::string& noun);
// Compares names ignoring case, spaces, '-' and '_'.
bool SameName(const std::string& a, const std::string& b);
// Refuses a weak key (what names it in the message: "--key", "the derived key") unless --weak-key
// (allowed) asks for it; true when the key is not weak or allowed.
bool CheckWeakKey(Veltra::KeyWeakness weakness, const std::string& what, bool allowed, Problem& problem);
