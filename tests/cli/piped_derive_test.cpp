// `varnel-cli derive --pipe`, the window's derivation process: one request in bytes on standard
// input, the answer in bytes on standard output, and nothing for anything else.
#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

#include "tests/support/CliRun.h"
#include "crypto/catalogue/CipherTable.h"
#include "crypto/kdf/DerivationRequest.h"
#include "crypto/kdf/KeyGeneration.h"
#include "crypto/ciphers/SymCryptoCtx.h"

namespace {

// Feeds encoded derivation requests to the command and compares its raw output with a key and IV
// derived directly through GenerateKey. RequestFrom builds the request for both tests, and only
// the requester's process id varies. The expected exit codes tell bytes that are no request (2)
// from a well-formed request naming another requester (4).
constexpr Veltra::Cell kCell{Veltra::CipherId::Aes128, Veltra::ModeId::Cbc};

std::string RequestFrom(int32_t requester)
{
    Veltra::DerivationRequest request{kCell, {}, true, requester};
    request.params.method = Veltra::KeyMethod::BytesToKey;
    AutoBuff pass;
    AutoBuff salt;
    AutoBuff bytes;
    const uint8_t saltBytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that returns
    // a value.
    EXPECT_TRUE(pass.AssignText("pass") && salt.Assign(saltBytes, 8));
    EXPECT_TRUE(Veltra::EncodeRequest(request, pass, salt, bytes));
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Length()));
}

} // namespace

TEST(PipedDerive, AnswersTheRequestOfItsParentAsTheEngineDoes)
{
    ASSERT_TRUE(Veltra::BuildCipherTable());
    const CliResult run = RunArgs({"derive", "--pipe"}, RequestFrom(getppid()));
    ASSERT_EQ(run.code, 0) << run.err;

    // Cell, method, pass phrase and salt repeat those in RequestFrom; change them in both places
    // or the outputs differ.
    Veltra::SymCryptoCtx ctx;
    ASSERT_TRUE(ctx.SelectCipher(kCell));
    Veltra::KeyGenParams params;
    params.method = Veltra::KeyMethod::BytesToKey;
    AutoBuff pass;
    AutoBuff salt;
    const uint8_t saltBytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(pass.AssignText("pass") && salt.Assign(saltBytes, 8));
    ASSERT_EQ(Veltra::GenerateKey(ctx, params, pass, salt, true), Veltra::KeyGenStatus::Ok);
    const std::string key(reinterpret_cast<const char*>(ctx.KeyBytes()), 16);
    const std::string iv(reinterpret_cast<const char*>(ctx.IvBytes()), 16);
    // One zero byte, 16 key bytes and 16 IV bytes make 33, with no newline. The count constructor
    // is needed because a "\0" literal would give an empty string.
    EXPECT_EQ(run.out, std::string(1, '\0') + key + iv);
}

TEST(PipedDerive, GivesNothingForAnythingElse)
{
    const std::string request = RequestFrom(getppid());
    // Plain text, a request one byte short and one a byte too long: the length must match exactly.
    for (const std::string& input :
         {std::string("key 00\n"), request.substr(0, request.size() - 1), request + "x"}) {
        const CliResult run = RunArgs({"derive", "--pipe"}, input);
        EXPECT_EQ(run.code, 2) << input.size();
        EXPECT_EQ(run.out, "");
    }
    // A request made for another process: the window that asked has gone.
    const CliResult orphan = RunArgs({"derive", "--pipe"}, RequestFrom(getppid() + 1));
    EXPECT_EQ(orphan.code, 4);
    EXPECT_EQ(orphan.out, "");
}
