// Data of any size goes through the commands in pieces: results equal the one-shot operations at
// sizes around the piece boundaries, digests of long messages equal the published ones, output
// files appear only when all went well, and the buffers the data passes through are aligned.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/CliRun.h"
#include "buffer/AutoBuff.h"
#include "buffer/Base64Codec.h"
#include "buffer/HexCodec.h"
#include "cli/io/PieceBuffer.h"
#include "crypto/catalogue/CatalogueInfo.h"
#include "crypto/catalogue/CipherTable.h"
#include "crypto/ciphers/SymCryptoCtx.h"
#include "tests/support/Hex.h"

namespace {

const std::string kKey256 = "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F";
const std::string kIv16 = "F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF";
const std::string kNonce12 = "CAFEBABEFACEDBADDECAF888";

std::string Hex(const uint8_t* bytes, size_t count)
{
    return ToHex({bytes, count});
}

std::string TempPath(const std::string& name)
{
    return testing::TempDir() + "varnel_stream_" + std::to_string(getpid()) + "_" + name;
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

bool Exists(const std::string& path)
{
    struct stat info {
    };
    return ::stat(path.c_str(), &info) == 0;
}

std::string Message(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 31 + (i >> 9));
    return bytes;
}

struct StreamRow {
    const char* name;
    const char* cipher;
    size_t size;
};

void PrintTo(const StreamRow& row, std::ostream* out)
{
    *out << row.name;
}

// The one-shot encryption of the cell, with the tag after the ciphertext for AEAD cells.
std::string OneShot(const char* cipher, const std::string& message)
{
    if (!Veltra::BuildCipherTable())
        return "no table";
    const auto cell = Veltra::FindCellByLibraryName(cipher);
    Veltra::SymCryptoCtx ctx;
    if (!cell || !ctx.SelectCipher(*cell))
        return "no cell";
    ctx.SetKey(FromHex(kKey256));
    const bool aead = Veltra::IsAeadCell(*cell);
    ctx.SetIv(FromHex(aead ? kNonce12 : kIv16));
    std::vector<uint8_t> out(message.size() + 64);
    const auto* in = reinterpret_cast<const uint8_t*>(message.data());
    const int inLen = static_cast<int>(message.size());
    const int cap = static_cast<int>(out.size());
    if (!aead) {
        const int n = ctx.Encrypt(out.data(), cap, in, inLen);
        return Hex(out.data(), static_cast<size_t>(n));
    }
    uint8_t tag[16];
    const uint8_t noAad = 0;
    const int n = ctx.AeadEncrypt(out.data(), cap, in, inLen, tag, 16, &noAad, 0);
    return Hex(out.data(), static_cast<size_t>(n)) + Hex(tag, 16);
}

std::vector<std::string> CellArgs(const char* cipher)
{
    // Each test may run alone, before any command built the table.
    if (!Veltra::BuildCipherTable())
        return {};
    const auto cell = Veltra::FindCellByLibraryName(cipher);
    const bool aead = cell && Veltra::IsAeadCell(*cell);
    return {"--cipher", cipher,
            "--key",    kKey256.substr(0, 2 * static_cast<size_t>(Veltra::CellKeyLength(*cell))),
            "--iv",     aead ? kNonce12 : kIv16};
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class StreamedCipher : public testing::TestWithParam<StreamRow>
{
};

// Raw bytes in and out through files, and hex text in and out through the standard streams, give
// what one call over the whole message gives; decryption gives the message back.
TEST_P(StreamedCipher, EqualsOneShotAndDecryptsBack)
{
    const StreamRow& row = GetParam();
    ASSERT_TRUE(Veltra::BuildCipherTable());
    const std::string message = Message(row.size);
    const std::string expected = OneShot(row.cipher, message);
    const bool aead = Veltra::IsAeadCell(*Veltra::FindCellByLibraryName(row.cipher));
    const std::vector<std::string> cell = CellArgs(row.cipher);

    const std::string sealed = TempPath(std::string(row.name) + ".bin");
    const CliResult raw = RunArgs(Join({"encrypt", "--out", sealed, "--out-form", "raw"}, cell), message);
    ASSERT_EQ(raw.code, 0) << raw.err;
    const std::string body = ReadFileBytes(sealed);
    const std::string tag = aead ? raw.out.substr(0, raw.out.size() - 1) : "";
    EXPECT_EQ(Hex(reinterpret_cast<const uint8_t*>(body.data()), body.size()) + tag, expected);

    const CliResult hex = RunArgs(Join({"encrypt", "--in-form", "hex"}, cell),
                                  Hex(reinterpret_cast<const uint8_t*>(message.data()), message.size()));
    ASSERT_EQ(hex.code, 0) << hex.err;
    std::string joined = hex.out;
    joined.erase(std::remove(joined.begin(), joined.end(), '\n'), joined.end());
    EXPECT_EQ(joined, expected);

    const std::string opened = TempPath(std::string(row.name) + ".txt");
    std::vector<std::string> args =
        Join({"decrypt", "--in", sealed, "--in-form", "raw", "--out", opened}, cell);
    if (aead)
        args.insert(args.end(), {"--tag", tag});
    const CliResult back = RunArgs(args);
    ASSERT_EQ(back.code, 0) << back.err;
    EXPECT_TRUE(ReadFileBytes(opened) == message);
    std::remove(sealed.c_str());
    std::remove(opened.c_str());
}

const StreamRow kStreamRows[] = {
    {"CbcPieceLess1", "aes-256-cbc", kFirstPiece - 1},
    {"CbcPiece", "aes-256-cbc", kFirstPiece},
    {"CbcPiecePlus1", "aes-256-cbc", kFirstPiece + 1},
    {"CtrPieceLess1", "aes-256-ctr", kFirstPiece - 1},
    {"CtrTwoPiecesPlus17", "aes-256-ctr", 2 * kFirstPiece + 17},
    {"Cfb8PiecePlus1", "aes-256-cfb8", kFirstPiece + 1},
    {"GcmPiece", "aes-256-gcm", kFirstPiece},
    {"GcmTwoPiecesPlus3", "aes-256-gcm", 2 * kFirstPiece + 3},
    {"ChaChaPolyPiecePlus1", "chacha20-poly1305", kFirstPiece + 1},
    // Past the point where the pieces grow.
    {"CtrUpToGrowth", "aes-256-ctr", kGrowAfter},
    {"CbcGrownPiecePlus1", "aes-256-cbc", kGrowAfter + kLargePiece + 1},
    {"GcmTwoGrownPiecesPlus3", "aes-256-gcm", kGrowAfter + 2 * kLargePiece + 3},
};

INSTANTIATE_TEST_SUITE_P(Sizes, StreamedCipher, testing::ValuesIn(kStreamRows),
                         [](const testing::TestParamInfo<StreamRow>& row) {
                             return std::string(row.param.name);
                         });

// FIPS 180-2 and FIPS 202 examples: one million 'a', which goes through in several pieces.
TEST(StreamedDigest, MillionAGivesThePublishedDigests)
{
    const std::string path = TempPath("million-a");
    {
        std::ofstream file(path, std::ios::binary);
        file << std::string(1000000, 'a');
    }
    const struct {
        const char* digest;
        const char* value;
    } rows[] = {
        {"SHA-1", "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"},
        {"SHA-256", "CDC76E5C9914FB9281A1C7E284D73E67F1809A48A497200E046D39CCC7112CD0"},
        {"SHA3-256", "5C8875AE474A3634BA4FD55EC85BFFD661F32ACA75C6D699D0CDCB6C115891C1"},
    };
    for (const auto& row : rows) {
        const CliResult mac = RunArgs({"mac", "--digest", row.digest, "--in", path});
        EXPECT_EQ(mac.out, std::string(row.value) + "\n") << row.digest << mac.err;
        const CliResult fromStdin =
            RunArgs({"verify", "--digest", row.digest, "--expected", row.value}, std::string(1000000, 'a'));
        EXPECT_EQ(fromStdin.code, 0) << row.digest << fromStdin.out << fromStdin.err;
    }
    std::remove(path.c_str());
}

// Every buffer data passes through starts on a cache line, a large one on a page, a whole message's
// on a huge page, and may be written from end to end.
TEST(PieceBuffers, AreAlignedForTheirSize)
{
    constexpr size_t kPage = 4096;
    constexpr size_t kHuge = PieceBuffer::kHugeLength;
    const size_t wholeMessage = size_t{16 << 20} + kFirstPiece;
    PieceBuffer resized(1);
    for (const size_t length : {size_t{0}, size_t{1}, size_t{100}, kPage - 1, kPage, kFirstPiece,
                                kLargePiece + 13, kHuge - 1, kHuge, wholeMessage}) {
        const size_t alignment = length >= kHuge ? kHuge : length >= kPage ? kPage : 64;
        PieceBuffer piece(length);
        resized.Resize(length);
        for (PieceBuffer* buffer : {&piece, &resized}) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer->Data()) % alignment, 0U) << length;
            ASSERT_EQ(buffer->Size(), length);
            std::memset(buffer->Data(), 0xA5, length);
            buffer->Use(length);
        }
    }
}

// A cell that takes its message whole reads hex or Base64 text longer than a piece in pieces, and
// encrypts what the same bytes given raw give.
TEST(WholeMessages, DecodedInputGivesWhatRawInputGives)
{
    const std::string message = Message(2 * kLargePiece + 1000);
    const std::string clear = TempPath("whole.bin");
    std::ofstream(clear, std::ios::binary) << message;
    const auto* bytes = reinterpret_cast<const uint8_t*>(message.data());
    std::string base64(static_cast<size_t>(Base64EncodedSize(static_cast<int32_t>(message.size()))), '\0');
    base64.resize(static_cast<size_t>(Base64Encode(reinterpret_cast<uint8_t*>(base64.data()),
                                                   static_cast<int32_t>(base64.size()), bytes,
                                                   static_cast<int32_t>(message.size()))));
    const std::string hexText = ToHex({bytes, message.size()});
    const std::vector<std::vector<std::string>> cells = {
        {"--cipher", "aes-256-gcm-siv", "--key", kKey256, "--iv", kNonce12},
        {"--cipher", "aes-256-wrap-pad", "--key", kKey256},
    };
    for (const std::vector<std::string>& cell : cells) {
        SCOPED_TRACE(cell[1]);
        const CliResult raw = RunArgs(Join({"encrypt", "--in", clear, "--out-form", "base64"}, cell));
        ASSERT_EQ(raw.code, 0) << raw.err;
        const CliResult fromHex =
            RunArgs(Join({"encrypt", "--in-form", "hex", "--out-form", "base64"}, cell), hexText);
        EXPECT_EQ(fromHex.code, 0) << fromHex.err;
        EXPECT_TRUE(fromHex.out == raw.out);
        const CliResult fromBase64 =
            RunArgs(Join({"encrypt", "--in-form", "base64", "--out-form", "base64"}, cell), base64);
        EXPECT_EQ(fromBase64.code, 0) << fromBase64.err;
        EXPECT_TRUE(fromBase64.out == raw.out);
    }
    std::remove(clear.c_str());
}

// A decryption whose tag does not match leaves no file, and an older file keeps what it held; a
// failure half way through an encryption leaves none either.
TEST(OutputFiles, AppearOnlyWhenAllWentWell)
{
    const std::vector<std::string> gcm = CellArgs("aes-256-gcm");
    const std::string message = Message(kFirstPiece + 5);
    const std::string sealed = TempPath("gcm.bin");
    const CliResult encrypted =
        RunArgs(Join({"encrypt", "--out", sealed, "--out-form", "raw"}, gcm), message);
    ASSERT_EQ(encrypted.code, 0) << encrypted.err;
    std::string tag = encrypted.out.substr(0, 32);
    tag[0] = tag[0] == 'A' ? 'B' : 'A';

    const std::string opened = TempPath("gcm.txt");
    const CliResult forged =
        RunArgs(Join({"decrypt", "--in", sealed, "--in-form", "raw", "--out", opened, "--tag", tag}, gcm));
    EXPECT_EQ(forged.code, 1);
    EXPECT_FALSE(Exists(opened));
    {
        std::ofstream file(opened);
        file << "kept";
    }
    const CliResult again =
        RunArgs(Join({"decrypt", "--in", sealed, "--in-form", "raw", "--out", opened, "--tag", tag}, gcm));
    EXPECT_EQ(again.code, 1);
    EXPECT_EQ(ReadFileBytes(opened), "kept");
    // The same to standard output: nothing of the cleartext comes out.
    const CliResult toStdout =
        RunArgs(Join({"decrypt", "--in", sealed, "--in-form", "raw", "--tag", tag}, gcm));
    EXPECT_EQ(toStdout.code, 1);
    EXPECT_EQ(toStdout.out, "");

    // A stray character after more than a piece of hex: the first pieces were written already.
    const std::string broken = TempPath("broken.hex");
    const CliResult failed =
        RunArgs(Join({"encrypt", "--in-form", "hex", "--out", broken}, CellArgs("aes-256-ctr")),
                std::string(4 * kFirstPiece + 64, 'A') + "x");
    EXPECT_EQ(failed.code, 3);
    EXPECT_FALSE(Exists(broken));

    const std::string raw = TempPath("owner.bin");
    const CliResult made = RunArgs(Join(
        {"decrypt", "--in", sealed, "--in-form", "raw", "--out", raw, "--tag", encrypted.out.substr(0, 32)},
        gcm));
    ASSERT_EQ(made.code, 0) << made.err;
    struct stat info {
    };
    ASSERT_EQ(::stat(raw.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600U);
    EXPECT_TRUE(ReadFileBytes(raw) == message);
    for (const std::string& path : {sealed, opened, raw})
        std::remove(path.c_str());
    // No temporary file is left beside the outputs.
    const std::string hidden = ".varnel_stream_" + std::to_string(getpid());
    DIR* folder = ::opendir(testing::TempDir().c_str());
    ASSERT_NE(folder, nullptr);
    while (const dirent* entry = ::readdir(folder))
        EXPECT_NE(std::string(entry->d_name).rfind(hidden, 0), 0U) << entry->d_name;
    ::closedir(folder);
}

} // namespace
