#pragma once

#include "MainTemplate.h"
#include "crypto/mac/Authentication.h"
#include "crypto/kdf/KeyGeneration.h"

// What the main window starts with, in one place. The derivation numbers and digest start where
// the engine's KeyGenParams start (varnel-cli starts there too), the MAC choice at the engine's
// default authentication digest.
namespace MainDefaults {

inline constexpr Veltra::CipherId kCipher = Veltra::CipherId::ChaCha20; // with its lowest mode
inline constexpr Veltra::KeyGenParams kKeyGen{};
inline constexpr Veltra::DigestId kMacDigest = Veltra::kDefaultAuthDigest;

// The settings file may replace the built-in pass phrase.
inline constexpr const char* kPassPhraseSetting = "DefaultPassPhrase";
inline constexpr const char* kPassPhrase = "Wow, a demo pass phrase for trials!";
inline constexpr const char* kCleartext = "Test message";

// A number box of the derivation with its arrows: the characters it takes, the arrows' range and
// the number it starts with, which it gets back when it is left empty.
struct NumberBox {
    int box;
    int arrows;
    int limit;
    int lower;
    int upper;
    int start;
};

inline constexpr NumberBox kNumberBoxes[] = {
    {MainIds::kScryptN, MainIds::kScryptNSpin, 2, 1, 19, static_cast<int>(kKeyGen.scryptExponent)},
    {MainIds::kScryptR, MainIds::kScryptRSpin, 2, 1, 99, kKeyGen.scryptR},
    {MainIds::kScryptP, MainIds::kScryptPSpin, 2, 1, 99, kKeyGen.scryptP},
    {MainIds::kPkcs12Id, MainIds::kPkcs12IdSpin, 2, 1, 99, kKeyGen.pkcs12Id},
    {MainIds::kIteration, MainIds::kIterationSpin, 6, 1, 32767, kKeyGen.iterations},
};

} // namespace MainDefaults
