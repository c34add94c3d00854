#pragma once

#include <cstdint>
#include <vector>

#include "cli/commands/CommandContext.h"
#include "cli/io/DataReader.h"
#include "cli/io/Layout.h"
#include "cli/Problem.h"

// The parts of a blob (see Layout.h) that come before its ciphertext, as decryption reads them.
struct LeadingParts {
    std::vector<uint8_t> salt, iv, tag;
};

// Reads the parts before the ciphertext from the start of the data, each of its length (the salt
// 8 bytes, the IV the layout's, the tag tagLength), and holds a tag that follows the ciphertext
// back from its end. Data that ends before a part is refused.
bool ReadLeadingParts(DataReader& reader, const Layout& layout, int tagLength, LeadingParts& parts,
                      Problem& problem);

// Encryption's IV for a layout that holds one: --iv, which must have the layout's IV length (or
// the blob would not split where decryption splits it), or random bytes of that length.
bool ChooseLayoutIv(CommandContext& context, const Layout& layout, std::vector<uint8_t>& iv,
                    Problem& problem);
