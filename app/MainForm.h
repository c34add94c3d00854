#pragma once

#include <optional>

#include "crypto/catalogue/CatalogueInfo.h"
#include "crypto/catalogue/CipherTable.h"
#include "crypto/kdf/KeyGeneration.h"
#include "crypto/ciphers/TextForm.h"

// What the user has chosen in the main window, read from its controls once per command. The
// rules and the commands decide from this, never from which controls happen to be enabled. The
// box texts are not here: each command reads them as it goes, since the order of reading decides
// which box an error points at and which boxes are rewritten before it stops.
struct MainForm {
    std::optional<Veltra::Cell> cell; // the cipher and mode, when the catalogue offers them
    Veltra::KeyGenParams keyGen;      // the derivation method, its numbers and its digest
    bool passPhraseGiven = false;     // the pass phrase box holds text
    bool passPhraseHex = false;
    bool saltTicked = false;
    bool saltHex = false;
    Veltra::DigestId macDigest{};
    Veltra::TextForm cleartextForm = Veltra::TextForm::Raw;  // Text (Raw), Hexa or Base 64
    Veltra::TextForm ciphertextForm = Veltra::TextForm::Hex; // Hexa or Base 64

    bool Aead() const { return cell && Veltra::IsAeadCell(*cell); }
    bool Wrap() const { return cell && Veltra::IsWrapCell(*cell); }
    bool TakesIv() const { return cell && Veltra::CellTakesIv(*cell); }
    // Generate needs a pass phrase, unless the method draws the key at random.
    bool CanGenerate() const { return !Veltra::UsesPassPhrase(keyGen.method) || passPhraseGiven; }
};
