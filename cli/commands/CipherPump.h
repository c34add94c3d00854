#pragma once

#include <cstdint>
#include <vector>

#include "cli/io/DataReader.h"
#include "cli/io/DataWriter.h"
#include "cli/Problem.h"
#include "crypto/catalogue/CipherTable.h"
#include "crypto/ciphers/SymCryptoCtx.h"

// One encryption or decryption of a command: the cell, its direction and the stream's settings
// (whose spans must outlive the run).
struct CipherJob {
    Veltra::Cell cell{};
    bool decrypting = false;
    Veltra::StreamSettings settings;
    // Decryption: the expected tag is the last bytes of the data, which the reader holds back
    // (DataReader::HoldBack); they are copied here, where settings.expectedTag points, before the
    // tag is checked.
    std::span<uint8_t> tagFromData;
};

// Starts the stream of ctx (whose key and IV are set), runs the reader's data through it piece by
// piece into the writer (memory stays a few pieces whatever the size of the data, see PieceSize)
// and finishes it, the tag of an AEAD encryption into tag. A cell that takes the whole message at
// once reads it whole first, at most kWholeMessageLimit bytes. On a failure the problem says why,
// as precisely as the cell and the data's length allow; the writer is left to the caller.
bool RunCipher(Veltra::SymCryptoCtx& ctx, CipherJob job, DataReader& reader, DataWriter& writer,
               std::vector<uint8_t>& tag, Problem& problem);
