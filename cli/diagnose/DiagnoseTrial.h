#pragma once

#include <string>
#include <vector>

#include "cli/diagnose/DiagnoseTable.h"

// The result of trying one candidate: its evidence and what showed it.
struct TrialResult {
    Evidence evidence = Evidence::None;
    std::string why;
    // A fit judged by its text alone keeps that text, so that a fit whose text is the end of
    // another's longer one (the IV cut from a CBC or CFB ciphertext given with its own IV) is
    // not taken for the whole (see DemoteTruncations).
    std::vector<uint8_t> text;
};

// Decrypts the candidate's ciphertext with the engine and judges the result: an AEAD tag or a key
// unwrap that checks is conclusive, and so is the known cleartext found in a result that is text
// all through (a wrong IV garbles a CBC or CFB result's first block only, so a piece found alone
// proves nothing); valid padding with printable UTF-8 text is likely; printable text from a mode
// without padding is possible. A long input is screened on its first blocks before it is
// decrypted whole.
TrialResult RunTrial(const Candidate& candidate, const InputReading& reading, const DiagnoseBelief& belief);

// Fits judged by their text whose text is the end of another fit's longer text are a part of that
// message read with a block cut off, not the message: they lose their rank to possible.
void DemoteTruncations(std::vector<TrialResult*>& fits);
