#pragma once

#include "cli/io/Console.h"

// The option that makes `varnel-cli derive` the window's derivation process.
inline constexpr const char* kPipeOption = "--pipe";

// `varnel-cli derive --pipe`: reads one derivation request (crypto/kdf/DerivationRequest.h) from
// standard input, runs it as the window's Generate would, and writes the answer in bytes to
// standard output. The window starts it for each Generate, so that a cancel can end it at once.
int RunPipedDerive(ByteSource& in, TextSink& out, TextSink& err);
