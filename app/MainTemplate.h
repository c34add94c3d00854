/*
 * Joins the layout of the main window to the code that drives it: the template's rows and the
 * handle table in the set-up code use the same ids, so a control is found by number and not by its
 * place in the table.
 */
#pragma once

#include "platform/DialogTemplate.h"

// Dialog template 130, the main window, and the ids of the controls the code addresses.
constexpr int kMainTemplateId = 130;
// The extern matters: a const object at namespace scope is otherwise private to its source file,
// and the resource table could not refer to it.
extern const platform::DialogTemplate kMainTemplate;

// System menu entry that opens the About box.
constexpr int kAboutCommand = 16;

namespace MainIds {
// Each id must be unique within the dialog, since GetDlgItem finds a control by it. The values
// need not follow the template's order.
constexpr int kCipher = 1010;
constexpr int kMode = 1011;
constexpr int kMacDigest = 1015;
constexpr int kPassPhraseLabel = 1019;
constexpr int kPassPhrase = 1020;
constexpr int kPassPhraseHex = 1021;
constexpr int kKdfDigestLabel = 1022;
constexpr int kKdfDigest = 1023;
constexpr int kIterationLabel = 1024;
constexpr int kIteration = 1025;
constexpr int kIterationSpin = 1026;
constexpr int kAlgorithm = 1027;
constexpr int kScryptNLabel = 1028;
constexpr int kScryptN = 1029;
constexpr int kScryptNSpin = 1030;
constexpr int kScryptRLabel = 1031;
constexpr int kScryptR = 1032;
constexpr int kScryptRSpin = 1033;
constexpr int kScryptPLabel = 1034;
constexpr int kScryptP = 1035;
constexpr int kScryptPSpin = 1036;
constexpr int kPkcs12IdLabel = 1037;
constexpr int kPkcs12Id = 1038;
constexpr int kPkcs12IdSpin = 1039;
constexpr int kSalt = 1040;
constexpr int kSaltEdit = 1041;
constexpr int kSaltHex = 1042;
constexpr int kRand = 1043;
constexpr int kGenerate = 1044;
constexpr int kKey = 1070;
constexpr int kIvLabel = 1071;
constexpr int kIv = 1072;
constexpr int kAadLabel = 1101;
constexpr int kAad = 1102;
constexpr int kTagLabel = 1103;
constexpr int kTag = 1104;
constexpr int kCiphertext = 1120;
// A button's id also travels in its click message, packed with the notification code, as the
// screenshot program does to press Encrypt.
constexpr int kEncrypt = 1125;
constexpr int kAuthenticate = 1130;
constexpr int kDecrypt = 1135;
constexpr int kVerify = 1140;
constexpr int kCleartextText = 1141;
constexpr int kCleartextHex = 1142;
constexpr int kCleartextBase64 = 1143;
constexpr int kCiphertextHex = 1144;
constexpr int kCiphertextBase64 = 1145;
constexpr int kCleartextCount = 1155;
constexpr int kCiphertextCount = 1160;
constexpr int kCleartext = 1170;
constexpr int kClear = 1181;
} // namespace MainIds
