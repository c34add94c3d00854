#pragma once

// The exit codes of varnel-cli; README and the help text list them.
enum ExitCode {
    kExitOk = 0,
    kExitAuthFailed = 1, // verify mismatch, AEAD tag mismatch, key unwrap integrity failure
    kExitUsage = 2,      // unknown command or option, missing, malformed or out-of-range option, conflicting
                         // options, an output onto an input
    kExitBadInput =
        3, // malformed hex or Base64, wrong key/IV/tag length, empty or oversized input, unreadable source
    kExitFailed = 4, // the cryptographic operation or a derivation failed, out of memory, or the output could
                     // not be written or was refused
};
