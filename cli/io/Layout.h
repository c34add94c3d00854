#pragma once

#include <string>
#include <vector>

#include "cli/options/Options.h"
#include "cli/Problem.h"
#include "crypto/catalogue/CipherTable.h"

// --layout: the order of the parts of one blob, so that a ciphertext other programs write whole
// (nonce, ciphertext and tag one after the other) is read and written as it stands. Decryption
// splits the blob by the cell's lengths, encryption joins the parts. The parts before the
// ciphertext are read first; a tag after it is held back from the end of the stream.
enum class LayoutPart { SaltPart, Iv, Ct, Tag };

struct Layout {
    // Empty: no --layout; the parts come from their options.
    std::vector<LayoutPart> parts;
    // The "openssl" preset: the "Salted__" mark before the salt, as --salted writes and reads.
    bool saltedMark = false;
    // The IV's (nonce's) length in the blob; 0 until ReadLayout has settled it.
    int ivLength = 0;

    bool Given() const { return !parts.empty(); }
    bool Has(LayoutPart part) const;
    // Whether part comes after the ciphertext.
    bool AfterCt(LayoutPart part) const;
    // The parts as a list, "iv,ct,tag".
    std::string Text() const;
};

// Whether the command derives its key from a pass phrase: --salted, or --layout openssl.
bool AsksForSalted(const Options& options);

// Reads --layout (a preset or a list of salt, iv, ct and tag) and --iv-len for the cell, and
// checks them against the cell and the other options: each part once, the ciphertext in it, a
// salt only with a pass phrase, a tag only for an AEAD cell, an IV only for a cell that takes
// one, the salt and IV before the ciphertext. decrypting: --iv and --tag are then refused for the
// parts the blob holds; encryption draws a random IV when --iv is left out.
bool ReadLayout(const Options& options, Veltra::Cell cell, bool decrypting, Layout& layout, Problem& problem);
