// varnel-cli check: the installed python3-cryptography-vectors passes whole, a file of ours with a
// planted wrong row fails with that row named, and what it cannot read is refused or counted.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "tests/support/CliRun.h"

namespace {

namespace fs = std::filesystem;

const std::string kPlanted = std::string(VARNEL_CLI_TEST_DATA) + "/planted/CBCGFSbox128.rsp";

// The total line, the last of the output.
std::string TotalLine(const std::string& out)
{
    const size_t end = out.find_last_not_of('\n');
    const size_t start = out.rfind('\n', end);
    return out.substr(start == std::string::npos ? 0 : start + 1,
                      end - (start == std::string::npos ? 0 : start + 1) + 1);
}

TEST(CheckCommand, TheInstalledPackagePassesWhole)
{
    const CliResult text = RunArgs({"check"});
    EXPECT_EQ(text.code, 0) << text.err;
    EXPECT_TRUE(TotalLine(text.out).ends_with(" passed, 0 failed")) << TotalLine(text.out);
    // A line per file, with its counts and why rows were skipped.
    EXPECT_NE(text.out.find("ciphers/AES/GCM/gcmDecrypt128.rsp (AES-GCM): "), std::string::npos);
    EXPECT_NE(text.out.find(
                  // RFC 5297 A.2 too, with its three associated-data strings.
                  "ciphers/AES/SIV/openssl.txt (AES-SIV): 4 rows run, 4 passed, 0 failed, 0 skipped"),
              std::string::npos);
    EXPECT_EQ(text.out.find("FAILED"), std::string::npos);

    const CliResult json = RunArgs({"check", "--json"});
    EXPECT_EQ(json.code, 0);
    EXPECT_NE(json.out.find(R"("failed":0,"skipped":)"), std::string::npos);
    EXPECT_NE(json.out.find(R"("missing_files":[],"unreadable":[],"not_files":[],"refused_arguments":[],)"
                            R"("exit":0})"),
              std::string::npos);
}

TEST(CheckCommand, APlantedWrongRowFailsWithItsFileAndLine)
{
    const CliResult text = RunArgs({"check", kPlanted});
    EXPECT_EQ(text.code, 1);
    EXPECT_EQ(TotalLine(text.out), "2 passed, 1 failed");
    EXPECT_NE(text.out.find("CBCGFSbox128.rsp (AES-CBC): 3 rows run, 2 passed, 1 failed, 0 skipped\n"),
              std::string::npos);
    EXPECT_NE(
        text.out.find("  FAILED " + kPlanted +
                      ":13 COUNT 1: streamed encryption: expected a9a1631bf4996954ebc093957b23458a, got "
                      "a9a1631bf4996954ebc093957b234589\n"),
        std::string::npos)
        << text.out;

    // The same through its folder, and as JSON.
    EXPECT_EQ(RunArgs({"check", fs::path(kPlanted).parent_path().string()}).out, text.out);
    const CliResult json = RunArgs({"check", "--json", kPlanted});
    EXPECT_EQ(json.code, 1);
    EXPECT_NE(json.out.find(
                  R"({"file":")" + kPlanted +
                  R"(","line":13,"count":"1","what":"streamed encryption","expected":"a9a1631bf4996954ebc)"
                  R"(093957b23458a","got":"a9a1631bf4996954ebc093957b234589"})"),
              std::string::npos)
        << json.out;
    EXPECT_TRUE(json.out.ends_with(
        R"("passed":2,"failed":1,"skipped":0,"unknown_files":[],"missing_files":[],"unreadable":[],)"
        R"("not_files":[],"refused_arguments":[],"exit":1})"
        "\n"))
        << json.out;
}

// A folder of files: those varnel knows by their NIST names are read wherever they lie, the package's
// own files only in the package's folders, and the rest are counted and left.
TEST(CheckCommand, KnowsFilesByTheirNamesOrTheirFolders)
{
    const fs::path folder = fs::temp_directory_path() / ("varnel-check-" + std::to_string(::getpid()));
    fs::create_directories(folder / "ciphers/ChaCha20");
    const fs::path vectors = VARNEL_VECTORS_DIR;
    fs::copy_file(vectors / "ciphers/3DES/ECB/TECBvarkey.rsp", folder / "TECBvarkey.rsp");
    fs::copy_file(vectors / "ciphers/ChaCha20/rfc7539.txt", folder / "ciphers/ChaCha20/rfc7539.txt");
    fs::copy_file(vectors / "ciphers/ChaCha20/rfc7539.txt", folder / "rfc7539.txt");
    std::ofstream(folder / "notes.txt") << "KEY = 00\n";

    const CliResult result = RunArgs({"check", folder.string()});
    const CliResult unknown = RunArgs({"check", (folder / "notes.txt").string()});
    const CliResult missing = RunArgs({"check", (folder / "absent.rsp").string()});
    fs::remove_all(folder);

    EXPECT_EQ(result.code, 0) << result.err;
    // The TDES file runs on the 3-key, 2-key and single DES cells.
    EXPECT_NE(result.out.find("TECBvarkey.rsp (3 Keys Triple-DES): "), std::string::npos);
    EXPECT_NE(result.out.find("TECBvarkey.rsp (DES (Triple-DES files with one key)): "), std::string::npos);
    EXPECT_NE(result.out.find("ciphers/ChaCha20/rfc7539.txt (ChaCha20): 3 rows run, 3 passed"),
              std::string::npos);
    EXPECT_NE(result.out.find("\n2 file(s) hold no vectors varnel knows, and were not read\n"),
              std::string::npos)
        << result.out;

    EXPECT_EQ(unknown.code, 3);
    EXPECT_NE(unknown.err.find("notes.txt: no vectors varnel knows"), std::string::npos);
    EXPECT_EQ(missing.code, 3);
    EXPECT_NE(missing.err.find("absent.rsp: no such file or folder"), std::string::npos);
}

} // namespace
