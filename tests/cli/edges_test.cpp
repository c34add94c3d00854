// The real programs at their edges, run as a careless or hostile user would run them: output
// onto the files being read, descriptors by their /dev and /proc names, standard output full or
// closed, a killed run, odd file names, secrets where they do not belong. Each row is a small
// shell script run in a fresh folder; what it prints is compared with the row.
//
// The scripts see $CLI (varnel-cli), $WINDOW (varnel), $NO_TMPFILE (a library that, preloaded,
// makes open() with O_TMPFILE fail, as on a file system without unnamed files), $VECTORS (the
// installed python3-cryptography-vectors), $DATA (tests/cli/data) and the keys and IVs below, with
// the functions cbc and gcm: varnel-cli with a command and an AES CBC or GCM key and IV; and
// need_nobody, which prepares a row to run ./varnel-cli as a second user with as_nobody. Standard
// error joins standard output, so a message a row does not expect fails it. A row that cannot run
// here prints "skip: " and why, and is skipped.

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
skip() { echo "skip: $*"; exit 0; }
as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
need_nobody() {
  [ "$(id -u)" = 0 ] || skip "runs a second user (nobody), which needs root"
  command -v setpriv > /dev/null || skip "needs setpriv to run a second user"
  chmod 755 .
  cp "$CLI" varnel-cli && chmod 755 varnel-cli
  as_nobody ./varnel-cli --version > /dev/null 2>&1 || skip "nobody cannot run varnel-cli in $PWD"
}
sanitized() { ldd "$CLI" | grep -q libasan; }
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
        "' && CLI='" VARNEL_CLI_EXE "' WINDOW='" VARNEL_EXE "' NO_TMPFILE='" VARNEL_NO_TMPFILE
        "' VECTORS='" VARNEL_VECTORS_DIR "' DATA='" VARNEL_CLI_TEST_DATA "' K16=" +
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
    const std::string output = RunScript(folder, row.script);
    std::filesystem::remove_all(folder);
    if (output.starts_with("skip: "))
        GTEST_SKIP() << output.substr(6);
    EXPECT_EQ(output, row.expected);
}

const EdgeRow kEdgeRows[] = {
    // Standard output by any of its names is descriptor 1 itself: appended to, not truncated.
    {"StandardOutputByAnyNameIsAppendedTo",
     R"sh(for name in /dev/stdout /dev/fd/1 /proc/self/fd/1 -; do
  head -c 5000 /dev/zero > archive.bin
  printf hello | gcm encrypt --out $name --out-form raw --tag-out $name >> archive.bin
  echo "$name $? $(wc -c < archive.bin)"
done
ls)sh",
     "/dev/stdout 0 5038\n/dev/fd/1 0 5038\n/proc/self/fd/1 0 5038\n- 0 5038\narchive.bin\nrow.sh\n"},
    // The tag line follows the ciphertext rather than landing over it at offset 0, where a script
    // asks for it so.
    {"TagFollowsTheCiphertextInStandardOutput",
     R"sh(printf hello | gcm encrypt --out /dev/stdout --out-form raw --tag-out /dev/stdout > sealed.bin
echo "$? $(wc -c < sealed.bin) $(tail -c 33 sealed.bin | grep -c '^[0-9A-F]\{32\}$')"
sealed=$(head -c 5 sealed.bin | od -An -tx1 | tr -d ' \n' | tr a-f A-F)
[ "$sealed" = "$(printf hello | gcm encrypt | head -n 1)" ] && echo same ciphertext)sh",
     "0 38 1\nsame ciphertext\n"},
    {"StandardOutputOpenForReadAndWriteIsNotTruncated",
     R"sh(printf '%050d' 0 > f.bin
printf hello | gcm encrypt --out /dev/stdout --out-form raw --tag-out - 1<> f.bin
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
    // which a signal that ends the run removes: any signal that ends it, an abort's and a closed
    // pipe's too.
    {"KilledRunLeavesNoTemporaryFile",
     R"sh(for signal in INT TERM HUP ABRT PIPE QUIT USR1; do
  mkdir out
  mkfifo feed
  (
    exec 3> feed
    head -c 100000 /dev/zero >&3
    i=0
    while [ -z "$(ls -A out)" ] && [ $i -lt 200 ]; do
      sleep 0.05
      i=$((i + 1))
    done
    kill -$signal "$(cat cli.pid)"
  ) &
  sh -c 'echo $$ > cli.pid; exec env --default-signal=INT,TERM,HUP,ABRT,PIPE,QUIT,USR1 LD_PRELOAD="$NO_TMPFILE" \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" "$CLI" decrypt --cipher aes-256-gcm \
    --key "$K32" --iv "$IV12" --tag 00112233445566778899AABBCCDDEEFF --in-form raw --out out/clear.bin' \
    < feed 2>/dev/null
  echo "$signal $? $(ls -A out | wc -l)"
  wait
  rm -r out feed
done)sh",
     "INT 130 0\nTERM 143 0\nHUP 129 0\nABRT 134 0\nPIPE 141 0\nQUIT 131 0\nUSR1 138 0\n"},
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
    // A name another user put in a shared folder (sticky, writable by all) is no way in: such a
    // link is not followed, a dangling one makes nothing, and such a file is not written, whatever
    // fs.protected_symlinks says (the row runs under 0 and 1 where it may set them, and restores
    // the setting). A link of the folder's owner is followed as before.
    {"SharedFolderNamesOfAnotherUserAreRefused",
     R"sh(need_nobody
mkdir -m 1777 shared
printf victim > victim.bin
as_nobody ln -s ../victim.bin shared/planted
as_nobody ln -s ../made.bin shared/dangling
as_nobody sh -c 'printf theirs > shared/theirs.bin'
attempt() {
  cbc encrypt --data x --out shared/planted 2> /dev/null
  echo "planted $? $(cat victim.bin)"
  cbc encrypt --data x --out shared/dangling 2> /dev/null
  echo "dangling $? $(ls made.bin 2> /dev/null | wc -l)"
  cbc encrypt --data x --out shared/theirs.bin 2> /dev/null
  echo "theirs $? $(cat shared/theirs.bin)"
}
setting=/proc/sys/fs/protected_symlinks
results=$(attempt)
if [ -w $setting ]; then
  old=$(cat $setting)
  trap 'echo "$old" > $setting' EXIT
  for value in 0 1; do
    echo $value > $setting
    results="$results
$(attempt)"
  done
fi
printf '%s\n' "$results" | sort -u
ln -s ../victim.bin shared/own
cbc encrypt --data x --out shared/own
echo "own $? $(cbc decrypt --in victim.bin)")sh",
     "dangling 4 0\nplanted 4 victim\ntheirs 4 theirs\nown 0 x\n"},
    // Root replacing another user's file gives the new one back to its owner, group and mode; a
    // user who could not give it back, or could not write it as the shell could not, is refused.
    {"ReplacedFileKeepsItsOwnerOrIsRefused",
     R"sh(need_nobody
printf old > theirs.bin
chown 65534:65534 theirs.bin
chmod 640 theirs.bin
cbc encrypt --in theirs.bin --out theirs.bin
echo "root $? $(stat -c '%u:%g %a' theirs.bin) $(cbc decrypt --in theirs.bin)"
mkdir -m 777 open
printf root > open/root.bin
chmod 666 open/root.bin
as_nobody ./varnel-cli encrypt --cipher aes-128-cbc --key "$K16" --iv "$IV16" --data x --out open/root.bin 2> err.txt
echo "nobody $? $(cat open/root.bin) $(grep -c 'take it from its owner' err.txt)"
as_nobody sh -c 'printf mine > open/kept.bin; chmod 444 open/kept.bin'
as_nobody sh -c 'echo shell > open/kept.bin' 2> /dev/null || echo "shell refused"
as_nobody ./varnel-cli encrypt --cipher aes-128-cbc --key "$K16" --iv "$IV16" --data x --out open/kept.bin 2> err.txt
echo "read-only $? $(cat open/kept.bin) $(grep -c 'Permission denied' err.txt)")sh",
     "root 0 65534:65534 640 old\nnobody 4 root 1\nshell refused\nread-only 4 mine 1\n"},
    // On disk before it takes the name, and the name on disk after: a crash cannot leave an empty
    // file where the older one was.
    {"OutputIsSyncedBeforeItsRenameAndItsFolderAfter",
     R"sh(strace -o /dev/null true 2> /dev/null || skip "strace cannot trace here"
printf older > f.bin
ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" strace -qq -y -e trace=fsync,fdatasync,rename,renameat,renameat2 \
  -o trace.txt "$CLI" encrypt --cipher aes-128-cbc --key "$K16" --iv "$IV16" --data x --out f.bin
while read -r call; do
  case "$call" in
    fsync*"<$PWD>"*) echo "folder synced" ;;
    fsync* | fdatasync*) echo "file synced" ;;
    rename*) echo "renamed" ;;
  esac
done < trace.txt)sh",
     "file synced\nrenamed\nfolder synced\n", "strace"},
    // Rows longer than the window's 65534 bytes run through the streams: a digest of 65,535 bytes
    // (from sha256sum), CBC of 65,520 (from openssl enc) and GCM of 65,536 (from PyCryptodome).
    {"CheckRunsRowsOfAnyLength",
     R"sh(head -c 65536 /dev/zero | tr '\0' a > a.bin
hex() { head -c "$1" a.bin | od -An -v -tx1 | tr -d ' \n'; }
printf '[L = 32]\n\nLen = %d\nMsg = %s\nMD = %s\n' $((65535 * 8)) "$(hex 65535)" \
  "$(head -c 65535 a.bin | sha256sum | cut -c 1-64)" > SHA256LongMsg.rsp
printf '[ENCRYPT]\n\nCOUNT = 0\nKEY = %s\nIV = %s\nPLAINTEXT = %s\nCIPHERTEXT = %s\n' "$K16" "$IV16" "$(hex 65520)" \
  "$(head -c 65520 a.bin | openssl enc -aes-128-cbc -K "$K16" -iv "$IV16" -nopad | od -An -v -tx1 | tr -d ' \n')" \
  > CBCMMT128.rsp
/usr/bin/python3 -c '
from Cryptodome.Cipher import AES
key, nonce, clear = bytes(range(16)), bytes(range(12)), open("a.bin", "rb").read()
sealed, tag = AES.new(key, AES.MODE_GCM, nonce=nonce).encrypt_and_digest(clear)
print("[Keylen = 128]\n[IVlen = 96]\n[PTlen = 524288]\n[AADlen = 0]\n[Taglen = 128]\n")
print("Count = 0\nKey = %s\nIV = %s\nPT = %s\nAAD = \nCT = %s\nTag = %s" % (key.hex(), nonce.hex(), clear.hex(), sealed.hex(), tag.hex()))
' > gcmEncryptExtIV128.rsp || skip "needs PyCryptodome (python3-pycryptodome)"
"$CLI" check SHA256LongMsg.rsp CBCMMT128.rsp gcmEncryptExtIV128.rsp | cut -d : -f 2)sh",
     " 1 rows run, 1 passed, 0 failed, 0 skipped\n"
     " 1 rows run, 1 passed, 0 failed, 0 skipped\n"
     " 1 rows run, 1 passed, 0 failed, 0 skipped\n"
     "3 passed, 0 failed\n",
     "openssl"},
    // Names of folders and fields of files may hold terminal controls; none reaches the terminal.
    {"CheckPrintsNoControlCharacters",
     R"sh(folder=$(printf 'odd\033]0;title\007\033[2J')
mkdir "$folder"
printf '[L = 32]\n\nCOUNT = \033[2J\nLen = 24\nMsg = 616263\nMD = %064d\n' 0 > "$folder/SHA256ShortMsg.rsp"
"$CLI" check "$folder" "$(printf 'gone\033[2J')" > out.txt 2>&1
echo "$? $(tr -dc '\000-\011\013-\037\177' < out.txt | wc -c)"
grep -c 'odd\\x1b\]0;title\\x07\\x1b\[2J/SHA256ShortMsg.rsp:3 COUNT \\x1b\[2J: digest' out.txt
grep -c 'gone\\x1b\[2J: no such file or folder' out.txt)sh",
     "1 0\n2\n1\n"},
    // An unreadable folder or file is named by its own name as a failure, and the rest still runs.
    {"CheckGoesOnPastWhatItCannotRead",
     R"sh(need_nobody
mkdir -p tree/locked tree/open
cp "$VECTORS/ciphers/AES/CBC/CBCGFSbox128.rsp" "$VECTORS/ciphers/AES/CBC/CBCVarKey128.rsp" tree/open/
chmod 000 tree/locked tree/open/CBCVarKey128.rsp
as_nobody ./varnel-cli check tree
echo "exit $?")sh",
     "tree/open/CBCGFSbox128.rsp (AES-CBC): 14 rows run, 14 passed, 0 failed, 0 skipped\n"
     "tree/open/CBCVarKey128.rsp (AES-CBC): 0 rows run, 0 passed, 1 failed, 0 skipped\n"
     "  FAILED tree/open/CBCVarKey128.rsp: cannot be read: Permission denied\n"
     "FAILED tree/locked: cannot read the folder: Permission denied\n"
     "14 passed, 2 failed\n"
     "exit 1\n"},
    // A file named twice, or by its folder too, or reached through a link to a folder (one that
    // leads round among them), is read once.
    {"CheckReadsEachFileOnceThroughLinkedFolders",
     R"sh(mkdir -p tree/sub elsewhere
cp "$VECTORS/ciphers/AES/CBC/CBCGFSbox128.rsp" tree/sub/
cp "$VECTORS/ciphers/AES/CBC/CBCVarTxt128.rsp" elsewhere/
ln -s .. tree/sub/up
ln -s ../elsewhere tree/linked
"$CLI" check tree tree/sub/CBCGFSbox128.rsp tree)sh",
     "tree/linked/CBCVarTxt128.rsp (AES-CBC): 256 rows run, 256 passed, 0 failed, 0 skipped\n"
     "tree/sub/CBCGFSbox128.rsp (AES-CBC): 14 rows run, 14 passed, 0 failed, 0 skipped\n"
     "270 passed, 0 failed\n"},
    // An argument that names nothing to read is said as what it is; the files it knows still run
    // and a failing row in them still shows (exit 1); with nothing failing, the exit is 3.
    {"CheckRunsKnownFilesBesideUnknownArguments",
     R"sh(mkfifo fifo
ln -s /dev/zero zero
ln -s nowhere dangling
echo 'KEY = 00' > notes.txt
"$CLI" check "$DATA/planted/CBCGFSbox128.rsp" notes.txt absent.rsp fifo zero dangling > out.txt 2> err.txt
echo "exit $? $(grep -c FAILED out.txt)"
cut -c 1-80 err.txt
"$CLI" check "$VECTORS/ciphers/AES/CBC/CBCGFSbox128.rsp" absent.rsp > out.txt 2> /dev/null
echo "exit $?"
tail -n 2 out.txt)sh",
     "exit 1 4\n"
     "varnel-cli check: notes.txt: no vectors varnel knows; it reads NIST CAVP files b\n"
     "varnel-cli check: absent.rsp: no such file or folder\n"
     "varnel-cli check: fifo: a FIFO (named pipe); only files and folders are read\n"
     "varnel-cli check: zero: a character device; only files and folders are read\n"
     "varnel-cli check: dangling: a symbolic link that leads nowhere\n"
     "exit 3\n"
     "14 passed, 0 failed\n"
     "1 argument(s) named nothing the check reads\n"},
    // McGrew and Viega's test case 2: the tag is 128 bits as its section says; cut to 96 bits the
    // row is malformed, not a pass.
    {"CheckHoldsATagToItsTaglen",
     R"sh(row() { printf 'Count = %s\nKey = %032d\nIV = %024d\nPT = %032d\nAAD = \nCT = 0388dace60b6a392f328c2b971b2fe78\nTag = %s\n\n' "$1" 0 0 0 "$2"; }
{ printf '[Keylen = 128]\n[IVlen = 96]\n[PTlen = 128]\n[AADlen = 0]\n[Taglen = 128]\n\n'
  row 0 ab6e47d42cec13bdf53a67b21257bddf
  row 1 ab6e47d42cec13bdf53a67b2; } > gcmEncryptExtIV128.rsp
"$CLI" check gcmEncryptExtIV128.rsp
echo "exit $?")sh",
     "gcmEncryptExtIV128.rsp (AES-GCM): 2 rows run, 1 passed, 1 failed, 0 skipped\n"
     "  FAILED gcmEncryptExtIV128.rsp:15 COUNT 1: the tag has 96 bits where its section's Taglen says 128\n"
     "1 passed, 1 failed\n"
     "exit 1\n"},
    // A line of 32 MiB (a 16 MiB message in hex) is held once: what the run takes beyond a small
    // file's run stays under twice the line (three copies and more took over three times).
    {"CheckHoldsALongLineOnce",
     R"sh(sanitized && skip "the sanitizers keep freed memory for a while"
n=16777216
{ printf '[L = 32]\n\nLen = %d\nMsg = ' $((8 * n))
  head -c $((2 * n)) /dev/zero | tr '\0' 0
  printf '\nMD = %s\n' "$(head -c $n /dev/zero | sha256sum | cut -c 1-64)"; } > SHA256LongMsg.rsp
printf '[L = 32]\n\nLen = 0\nMsg = 00\nMD = e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\n' > SHA256ShortMsg.rsp
peak() { /usr/bin/python3 -c '
import resource, subprocess, sys
code = subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL).returncode
print(code, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$CLI" check "$1"; }
set -- $(peak SHA256LongMsg.rsp) $(peak SHA256ShortMsg.rsp)
echo "exit $1 $3"
[ $(($2 - $4)) -lt $((2 * 2 * n / 1024)) ] && echo "held once" || echo "took $(($2 - $4)) KiB")sh",
     "exit 0 0\nheld once\n"},
    // --json is an option of its own only: as another option's value it is that value. Every
    // other path prints one JSON object on standard output and nothing else there.
    {"JsonIsOneObjectOnEveryPath",
     R"sh(i=0
for args in "nosuch --json" "--json encrypt" "encrypt --help --json" "help decrypt --json" "--version --json" \
    "encrypt --bogus x --json" "encrypt --json --cipher aes-128-cbc --key $K16 --iv $IV16 --data x --out -" \
    "encrypt --json --cipher aes-256-gcm --key $K32 --iv $IV12 --data x --out-form raw --out f.bin --tag-out /dev/stdout" \
    "derive --json --length 4 --pass x --out /dev/stdout" "check --json absent.rsp"; do
  i=$((i + 1))
  "$CLI" $args > out.$i 2> err.$i
  echo $? > code.$i
done
/usr/bin/python3 -c '
import json, os, sys
for i in range(1, int(sys.argv[1]) + 1):
    text, errors = open("out.%d" % i).read(), os.path.getsize("err.%d" % i)
    json.loads(text)
    print(open("code.%d" % i).read().strip(), "one object" if text.count("\n") == 1 and errors == 0 else "and more")
' $i
cbc encrypt --data --json | grep -c '^[0-9A-F]\{32\}$'
"$CLI" encrypt --cipher aes-128-cbc --iv "$IV16" --data x --key --json 2>&1 | head -n 1
gcm encrypt --json --data x > /dev/full
echo "full $?")sh",
     "2 one object\n2 one object\n0 one object\n0 one object\n0 one object\n2 one object\n2 one object\n"
     "2 one object\n2 one object\n3 one object\n"
     "1\n"
     "varnel-cli encrypt: --key holds a character that is not a hex digit at position 3\n"
     "varnel-cli encrypt: cannot write standard output\n"
     "full 4\n"},
    // A bad_alloc ends the run with a message and exit 4, and unwinds: the named temporary goes.
    {"OutOfMemoryIsExitFourAndLeavesNoFile",
     R"sh(sanitized && skip "the sanitizers' runtime needs more address space than the limit leaves"
head -c 12000000 /dev/zero > big.bin
mkdir out
mkfifo hold
LD_PRELOAD="$NO_TMPFILE" "$CLI" encrypt --cipher aes-128-wrap-pad --key "$K16" --in hold --out out/w.bin &
sleep 0.2
size=$(grep VmSize /proc/$!/status | tr -dc 0-9)
kill $!
wait
(
  ulimit -v $((size + 6000))
  LD_PRELOAD="$NO_TMPFILE" "$CLI" encrypt --cipher aes-128-wrap-pad --key "$K16" --in big.bin --out out/w.bin
)
echo "exit $? $(ls -A out | wc -l)")sh",
     "varnel-cli encrypt: out of memory\nexit 4 0\n"},
    // Every out-of-range value is a usage error, and a number too large says so.
    {"OutOfRangeValuesExitTwo",
     R"sh(for args in "derive --cipher aes-128-ecb --pass x --n 0" "derive --cipher aes-128-ecb --pass x --n 31" \
    "derive --cipher aes-128-ecb --pass x --r 0" "derive --cipher aes-128-ecb --pass x --p 0" \
    "derive --cipher aes-128-ecb --pass x --n 16 --r 1" \
    "derive --cipher aes-128-ecb --method pbkdf2 --pass x --iterations 0" "derive --length 0 --pass x" \
    "encrypt --cipher aes-128-cbc --salted --pbkdf2 --iter 0 --pass x --data x" \
    "derive --cipher aes-128-ecb --pass x --n 99999999999999999999"; do
  "$CLI" $args > /dev/null 2> err.txt
  echo "$? $(grep -c 'too large' err.txt)"
done)sh",
     "2 0\n2 0\n2 0\n2 0\n2 0\n2 0\n2 0\n2 0\n2 1\n"},
    // An AEAD tag never runs into raw bytes on standard output unasked; --tag-out takes it.
    {"RawCiphertextToStandardOutputKeepsTheTagApart",
     R"sh(printf hello | gcm encrypt --out - --out-form raw > sealed.bin 2> err.txt
echo "$? $(wc -c < sealed.bin) $(grep -c 'tag-out' err.txt)"
printf hello | gcm encrypt --out - --out-form raw --tag-out tag.hex > sealed.bin
echo "$? $(wc -c < sealed.bin)"
gcm decrypt --in sealed.bin --in-form raw --tag file:tag.hex
echo
gcm encrypt --data x --out f.bin --tag-out f.bin 2>&1 | grep -c 'same file')sh",
     "2 0 1\n0 5\nhello\n1\n"},
};

INSTANTIATE_TEST_SUITE_P(RealPrograms, Edges, testing::ValuesIn(kEdgeRows),
                         [](const testing::TestParamInfo<EdgeRow>& row) {
                             return std::string(row.param.name);
                         });

} // namespace
