#pragma once

#include <cstdint>

#include "cli/options/Choices.h"
#include "cli/Problem.h"

// Turns a cipher operation that produced nothing into a precise reason, from what is known of
// the cell, the input length and the key: a length the mode refuses, an XTS key with equal
// halves, an AEAD tag or key-wrap check that failed, a bad final padding. released: bytes of
// cleartext already written where they could not be held back, which a failure then says.
bool ExplainCipherFailure(Veltra::Cell cell, bool decrypting, int64_t inputLength, const uint8_t* key,
                          int keyLength, Problem& problem, uint64_t released = 0);
