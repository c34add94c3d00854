// The real programs at their edges, run as a careless or hostile user would run them: output
// onto the files being read, descriptors by their /dev and /proc names, standard output full or
// closed, a killed run, odd file names, secrets where they do not belong. Each row is a small
// shell script run in a fresh folder; what it prints is compared with the row.
//
// The scripts see $CLI (varnel-cli), $WINDOW (varnel), $NO_TMPFILE (a library that, preloaded,
// makes open() with O_TMPFILE fail, as on a file system without unnamed files) and the keys and
// IVs below, with the functions cbc and gcm: varnel-cli with a command and an AES CBC or GCM key
// and IV. Standard error joins standard output, so a message a row does not expect fails it.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string kKey16 = "000102030405060708090A0B0C0D0E0F";
const std::string kKey32 = kKey16 + "101112131415161718191A1B1C1D1E1F";
const std::string kIv16 = "F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF";
const std::string kIv12 = "0A0B0C0D0E0F101112131415";

const char kPreamble[] = R"sh(set -u
cbc() { "$CLI" "$@" --cipher aes-128-cbc --key "$K16" --iv "$IV16"; }
gcm() { "$CLI" "$@" --cipher aes-256-gcm --key "$K32" --iv "$IV12"; }
)sh";

struct EdgeRow {
    const char* name;
    const char* script;
    std::string expected;   // what the script prints, standard error included
    const char* needs = ""; // a command the row needs, skipped without it
};

void PrintTo(const EdgeRow& row, std::ostream* out)
{
    *out << row.name;
}

class Edges : public testing::TestWithParam<EdgeRow>
{
};

std::string RunScript(const std::string& folder, const std::string& script)
{
    std::ofstream(folder + "/row.sh") << kPreamble << script;
    const std::string command =
        "cd '" + folder +
        "' && CLI='" VARNEL_CLI_EXE "' WINDOW='" VARNEL_EXE "' NO_TMPFILE='" VARNEL_NO_TMPFILE "' K16=" +
        kKey16 + " K32=" + kKey32 + " IV16=" + kIv16 + " IV12=" + kIv12 + " sh row.sh 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return "popen failed";
    char chunk[256];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        output.append(chunk, n);
    pclose(pipe);
    return output;
}

TEST_P(Edges, RunAsTheRowSays)
{
    const EdgeRow& row = GetParam();
    if (*row.needs != '\0' &&
        std::system((std::string("command -v ") + row.needs + " >/dev/null").c_str()) != 0)
        GTEST_SKIP() << row.needs << " is not installed";
    std::string folder = testing::TempDir() + "varnel_edges_XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    EXPECT_EQ(RunScript(folder, row.script), row.expected);
    std::filesystem::remove_all(folder);
}

const EdgeRow kEdgeRows[] = {
    // Standard output by any of its names is descriptor 1 itself: appended to, not truncated.
    {"StandardOutputByAnyNameIsAppendedTo",
     R"sh(for name in /dev/stdout /dev/fd/1 /proc/self/fd/1 -; do
  head -c 5000 /dev/zero > archive.bin
  printf hello | gcm encrypt --out $name --out-form raw >> archive.bin
  echo "$name $? $(wc -c < archive.bin)"
done
ls)sh",
     "/dev/stdout 0 5038\n/dev/fd/1 0 5038\n/proc/self/fd/1 0 5038\n- 0 5038\narchive.bin\nrow.sh\n"},
    // The tag line follows the ciphertext rather than landing over it at offset 0.
    {"TagFollowsTheCiphertextInStandardOutput",
     R"sh(printf hello | gcm encrypt --out /dev/stdout --out-form raw > sealed.bin
echo "$? $(wc -c < sealed.bin) $(tail -c 33 sealed.bin | grep -c '^[0-9A-F]\{32\}$')"
sealed=$(head -c 5 sealed.bin | od -An -tx1 | tr -d ' \n' | tr a-f A-F)
[ "$sealed" = "$(printf hello | gcm encrypt | head -n 1)" ] && echo same ciphertext)sh",
     "0 38 1\nsame ciphertext\n"},
    {"StandardOutputOpenForReadAndWriteIsNotTruncated",
     R"sh(printf '%050d' 0 > f.bin
printf hello | gcm encrypt --out /dev/stdout --out-form raw 1<> f.bin
echo "$? $(wc -c < f.bin) $(tail -c 12 f.bin)")sh",
     "0 50 000000000000\n"},
    {"OutputOntoStandardInputIsRefused",
     R"sh(printf 'victim data' > victim.bin
gcm encrypt --out /dev/stdin < victim.bin 2>/dev/null
echo "$? $(cat victim.bin)")sh",
     "2 victim data\n"},
    {"OutputOntoAnInputThroughProcIsRefused",
     R"sh(printf 'victim data' > victim.bin
gcm encrypt --in victim.bin --out /proc/self/fd/3 3<> victim.bin 2>/dev/null
echo "$? $(cat victim.bin)"
ln -s victim.bin link.bin
gcm encrypt --in link.bin --out /dev/fd/4 4>> victim.bin 2>/dev/null
echo "$? $(cat victim.bin)")sh",
     "2 victim data\n2 victim data\n"},
    {"StandardOutputOntoAnInputIsRefused",
     R"sh(printf 'victim data' > victim.bin
gcm encrypt --in victim.bin >> victim.bin 2>/dev/null
echo "$? $(cat victim.bin)")sh",
     "2 victim data\n"},
    {"OutputOntoASecretFileIsRefused",
     R"sh(echo "$K16" > key.hex
"$CLI" encrypt --cipher aes-128-cbc --key file:key.hex --iv "$IV16" --data x --out key.hex 2>/dev/null
echo "$? $(cat key.hex)")sh",
     "2 " + kKey16 + "\n"},
    // Kept: a regular file named by its own path is replaced whole, once the result is complete.
    {"InPlaceEncryptionStillReplacesItsInput",
     R"sh(printf 'the message' > f.txt
cbc encrypt --in f.txt --out f.txt
cbc decrypt --in f.txt)sh",
     "the message"},
    {"AnOlderFileStaysWhenStandardOutputFails",
     R"sh(printf older > older.bin
gcm encrypt --data hi --out older.bin > /dev/full 2>/dev/null
echo "full $? $(cat older.bin)"
gcm encrypt --data hi --out older.bin >&- 2>/dev/null
echo "closed $? $(cat older.bin)")sh",
     "full 4 older\nclosed 4 older\n"},
    {"PaddingFailureReleasesNoCleartext",
     R"sh(head -c 200000 /dev/zero > zero.bin
cbc encrypt --in zero.bin --out sealed.bin --out-form raw
head -c 199984 sealed.bin > cut.bin
cbc decrypt --in cut.bin --in-form raw > clear.bin 2> err.txt
echo "$? $(wc -c < clear.bin) $(grep -c 'no cleartext is given' err.txt)")sh",
     "4 0 1\n"},
    {"PaddingFailureBeyond16MiBSaysWhatWentOut",
     R"sh(head -c 17000000 /dev/zero > zero.bin
cbc encrypt --in zero.bin --out sealed.bin --out-form raw
head -c 16999984 sealed.bin > cut.bin
cbc decrypt --in cut.bin --in-form raw > clear.bin 2> err.txt
echo "$? $(grep -c "the first $(wc -c < clear.bin) bytes of output had been written" err.txt)")sh",
     "4 1\n"},
    // A one-byte key padded with zeros makes every Poly1305 tag zero: refused unless padding and the
    // weak key are both asked for.
    {"ShortPoly1305KeyIsRefusedUnlessPadded",
     R"sh(zero=00000000000000000000000000000000
"$CLI" verify --digest Poly1305 --key 00 --data 'any data' --expected $zero 2>/dev/null
echo "short $?"
"$CLI" verify --digest Poly1305 --key 00 --pad-key --data 'any data' --expected $zero 2>/dev/null
echo "padded $?"
"$CLI" verify --digest Poly1305 --key 00 --pad-key --weak-key --data 'any data' --expected $zero 2>/dev/null
echo "asked for $?")sh",
     "short 3\npadded 3\nPoly1305 matches data\nasked for 0\n"},
    {"EmptyPassPhraseIsRefusedUnlessAskedFor",
     R"sh(PASS= "$CLI" derive --cipher aes-128-cbc --method simple --pass env:PASS 2>/dev/null
echo "derive $?"
PASS= "$CLI" encrypt --cipher aes-128-cbc --salted --pass env:PASS --data x 2>/dev/null
echo "salted $?"
PASS= "$CLI" derive --cipher aes-128-ecb --method simple --pass env:PASS --empty-pass --weak-key)sh",
     "derive 3\nsalted 3\nkey 00000000000000000000000000000000\n"},
    {"Pkcs12IdTakesOneTo255",
     R"sh(for id in 0 1 255 256 257; do
  "$CLI" derive --cipher aes-128-ecb --method pkcs12 --pass pw --id $id > /dev/null 2>&1
  echo "$id $?"
done)sh",
     "0 2\n1 0\n255 0\n256 2\n257 2\n"},
    {"StandardInputHasOneReaderHoweverNamed",
     R"sh(printf '%s' "$K16" | "$CLI" encrypt --cipher aes-128-cbc --key file:/dev/stdin --iv "$IV16" 2>/dev/null
echo "key file $?"
printf '%s' "$K16" | "$CLI" encrypt --cipher aes-128-cbc --key - --iv "$IV16" --in /dev/stdin 2>/dev/null
echo "input path $?"
printf '%s' "$K16" > key.hex
"$CLI" encrypt --cipher aes-128-cbc --key - --iv "$IV16" --in key.hex < key.hex 2>/dev/null
echo "same file $?")sh",
     "key file 2\ninput path 2\nsame file 2\n"},
    // A core of a waiting decryption would hold its key.
    {"CoreDumpsAreOff",
     R"sh(ulimit -S -c unlimited
mkfifo hold
"$CLI" decrypt --cipher aes-128-cbc --key "$K16" --iv "$IV16" < hold > /dev/null 2>&1 &
exec 3> hold
core=
for i in $(seq 200); do
  core=$(grep '^Max core file size' /proc/$!/limits | tr -s ' ' | cut -d ' ' -f 5)
  [ "$core" = 0 ] && break
  sleep 0.05
done
exec 3>&-
wait
echo "core $core")sh",
     "core 0\n"},
    {"SecretsAreNotRepeatedInMessages",
     R"sh("$CLI" encrypt --cipher aes-128-cbc 00112233445566778899AABBCCDDEEFF 2>&1 | grep -c 00112233
"$CLI" encrypt --cipher aes-128-cbc --key '0011#2' --iv "$IV16" --data x 2>&1 | grep -c '#')sh",
     "0\n0\n"},
    // Where no unnamed file can be had, the cleartext waits for its tag under a temporary name,
    // which a signal that ends the run removes.
    {"KilledRunLeavesNoTemporaryFile",
     R"sh(for signal in INT TERM HUP; do
  mkdir out
  mkfifo feed
  (
    exec 3> feed
    head -c 100000 /dev/zero >&3
    i=0
    while [ -z "$(ls -A out)" ] && [ $i -lt 200 ];
do
    sleep 0.05;
i = $((i + 1)); done
    kill -$signal "$(cat cli.pid)"
  ) &
  sh -c 'echo $$ > cli.pid; exec env --default-signal=INT,TERM,HUP LD_PRELOAD="$NO_TMPFILE" \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" "$CLI" decrypt --cipher aes-256-gcm \
    --key "$K32" --iv "$IV12" --tag 00112233445566778899AABBCCDDEEFF --in-form raw --out out/clear.bin' \
    < feed 2>/dev/null
  echo "$signal $? $(ls -A out | wc -l)"
  wait
  rm -r out feed
done)sh",
     "INT 130 0\nTERM 143 0\nHUP 129 0\n"} // namespace
    ,
    // 250 characters is a legal name; a temporary name built from it would not be.
    {"LongOutputNameIsWritten",
     R"sh(name=$(printf 'n%.0s' $(seq 250))
cbc encrypt --data x --out $name
echo "$? $(ls | grep -c "^$name\$")")sh",
     "0 1\n"},
    {"JsonStaysUtf8WithOddPaths",
     R"sh(name=$(printf 'odd\377.bin')
cbc encrypt --json --data x --out "$name" > result.json
iconv -f UTF-8 -t UTF-8 result.json > /dev/null && grep -cF 'odd\ufffd.bin' result.json
cbc encrypt --json --in "$name.missing" > failure.json
iconv -f UTF-8 -t UTF-8 failure.json > /dev/null && grep -cF 'odd\ufffd.bin.missing' failure.json)sh",
     "1\n1\n"},
    {"RawOpensslEncFileIsReadWithoutItsForm",
     R"sh(printf 'secret text' > clear.txt
openssl enc -aes-256-cbc -pbkdf2 -pass pass:pw -in clear.txt -out sealed.bin
"$CLI" decrypt --cipher aes-256-cbc --salted --pbkdf2 --pass pw --in sealed.bin
echo
head -c 16 sealed.bin > header.bin
"$CLI" decrypt --cipher aes-256-cbc --salted --pbkdf2 --pass pw --in header.bin 2>&1 |
  grep -o 'the input has [0-9]* bytes')sh",
     "secret text\nthe input has 0 bytes\n", "openssl"},
    {"BothProgramsNameTheirVersion",
     R"sh("$CLI" --version | head -n 1
"$WINDOW" --version | head -n 1)sh",
     "varnel-cli (Varnel) 1.8.0.0\nvarnel (Varnel) 1.8.0.0\n"},
    {"MessagesSayOneByteAndStayShort",
     R"sh(cbc encrypt --no-pad --data x 2>&1 | grep -c '1 bytes'
gcm decrypt --tag 00 --data 00 2>&1 | grep -c '1 bytes'
"$CLI" encrypt --cipher aes-256-cbc --salted --pass pw --salt 00 --data x 2>&1 | grep -c '1 bytes'
"$CLI" help encrypt --bogus > /dev/null 2>&1
echo "help $?"
[ "$("$CLI" encrypt --cipher "$(head -c 100000 /dev/zero | tr '\0' a)" 2>&1 | wc -c)" -lt 300 ] &&
  echo short)sh",
     "0\n0\n0\nhelp 2\nshort\n"},
    {"ReplacedFileKeepsItsModeAndSaysOfItsLinks",
     R"sh(printf old > f.bin
chmod 640 f.bin
ln f.bin other.bin
cbc encrypt --data x --out f.bin 2> err.txt
echo "$(stat -c %a f.bin) $(cat other.bin) $(grep -c 'hard links' err.txt)")sh",
     "640 old 1\n"},
    {"DanglingLinkIsWrittenThrough",
     R"sh(ln -s made.bin link.bin
cbc encrypt --data x --out link.bin
[ -L link.bin ] && echo link kept
[ -f made.bin ] && echo file made)sh",
     "link kept\nfile made\n"},
};

INSTANTIATE_TEST_SUITE_P(RealPrograms, Edges, testing::ValuesIn(kEdgeRows),
                         [](const testing::TestParamInfo<EdgeRow>& row) {
                             return std::string(row.param.name);
                         });

} // namespace
