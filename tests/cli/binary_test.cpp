// The real program, run through the shell: exit codes, pipes and a round trip.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/ShellRun.h"

namespace {

const std::string kCli = VARNEL_CLI_EXE;

TEST(Binary, ChaChaPolyRoundTripThroughPipesWithTheKeyInTheEnvironment)
{
    const std::string cell = " --cipher chacha20-poly1305 --key env:K --iv 000102030405060708090A0B";
    const std::string env = "K=" + std::string(64, '7') + " ";
    const ShellResult encrypted = RunShell("printf 'Test message' | " + env + kCli + " encrypt" + cell);
    ASSERT_EQ(encrypted.code, 0);
    ASSERT_EQ(encrypted.out.size(), 24U + 1 + 32 + 1);
    const std::string ciphertext = encrypted.out.substr(0, 24);
    const std::string tag = encrypted.out.substr(25, 32);

    const ShellResult decrypted =
        RunShell("echo " + ciphertext + " | " + env + kCli + " decrypt" + cell + " --tag " + tag);
    EXPECT_EQ(decrypted.code, 0);
    EXPECT_EQ(decrypted.out, "Test message");

    std::string badTag = tag;
    badTag[0] = badTag[0] == '0' ? '1' : '0';
    const ShellResult refused = RunShell("echo " + ciphertext + " | " + env + kCli + " decrypt" + cell +
                                         " --tag " + badTag + " 2>/dev/null");
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.out, "");
}

// libgcrypt, which only IDEA needs, is opened when IDEA is used; other runs never map it. The
// dynamic loader's own trace (LD_DEBUG) says which libraries a run opened.
TEST(Binary, OpensLibgcryptOnlyForIdea)
{
    const std::string traced = "LD_DEBUG=files " + kCli;
    const ShellResult aes = RunShell(traced + " encrypt --cipher aes-128-ecb --key " + std::string(32, '0') +
                                     " --data x 2>&1 >/dev/null | grep -c 'file=libgcrypt'");
    EXPECT_EQ(aes.out, "0\n");

    // NESSIE IDEA set 1, vector 0.
    const ShellResult idea =
        RunShell(kCli + " encrypt --cipher idea-ecb --no-pad --in-form hex --data 0000000000000000"
                        " --key 80000000000000000000000000000000");
    EXPECT_EQ(idea.code, 0);
    EXPECT_EQ(idea.out, "B1F5F7F87901370F\n");
    const ShellResult opened = RunShell(traced + " encrypt --cipher idea-ecb --key " + std::string(32, '0') +
                                        " --data x 2>&1 >/dev/null | grep -c 'file=libgcrypt'");
    EXPECT_NE(opened.out, "0\n");
}

// libsodium, which only XChaCha20-Poly1305 needs, is opened likewise.
TEST(Binary, OpensLibsodiumOnlyForXChaCha20Poly1305)
{
    const std::string traced = "LD_DEBUG=files " + kCli;
    const std::string keyAndNonce = " --key " + std::string(64, '0') + " --iv ";
    const ShellResult gcm =
        RunShell(traced + " encrypt --cipher aes-256-gcm" + keyAndNonce + std::string(24, '0') +
                 " --data x 2>&1 >/dev/null | grep -c 'file=libsodium'");
    EXPECT_EQ(gcm.out, "0\n");
    const ShellResult xchacha =
        RunShell(traced + " encrypt --cipher xchacha20-poly1305" + keyAndNonce + std::string(48, '0') +
                 " --data x 2>&1 >/dev/null | grep -c 'file=libsodium'");
    EXPECT_NE(xchacha.out, "0\n");
}

// scrypt beyond what the system gives (here an address space of 600 MB) is refused with the
// reason, and no key. AddressSanitizer reserves far more address space than that for itself.
TEST(Binary, ScryptSaysWhenTheMemoryCannotBeHad)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "an address-space limit stops AddressSanitizer itself";
#endif
    const ShellResult refused =
        RunShell("ulimit -v 600000; " + kCli +
                 " derive --length 16 --pass x --n 20 --max-mem 1100 2>&1; echo \"exit $?\"");
    EXPECT_NE(
        refused.out.find("scrypt could not get the 1073744896 bytes (1024.003 MiB) that n = 20, r = 8, p = 1 "
                         "needs: the system gave less memory; no key was made"),
        std::string::npos)
        << refused.out;
    EXPECT_TRUE(refused.out.ends_with("exit 4\n")) << refused.out;
}

// A result that cannot be written is a failure, not a success with nothing said.
TEST(Binary, AFullStandardOutputFails)
{
    const ShellResult full = RunShell(kCli + " mac --data x 2>&1 >/dev/full");
    EXPECT_EQ(full.code, 4);
    EXPECT_EQ(full.out, "varnel-cli: cannot write standard output\n");
    const ShellResult raw =
        RunShell(kCli + " encrypt --cipher aes-128-ctr --key " + std::string(31, '0') + "1 --iv " +
                 std::string(32, '0') + " --data x --out-form raw --out /dev/full 2>&1");
    EXPECT_EQ(raw.code, 4);
}

TEST(Binary, VerifyExitCodes)
{
    EXPECT_EQ(RunShell(kCli + " verify --data x --expected 00 >/dev/null").code, 1);
    EXPECT_EQ(RunShell(kCli + " verify --data x >/dev/null 2>&1").code, 2);
    EXPECT_EQ(RunShell(kCli + " >/dev/null 2>&1").code, 2);
}

} // namespace
