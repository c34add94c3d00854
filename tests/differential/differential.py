#!/usr/bin/python3
"""varnel-cli against independent implementations (references.py) on random cases.

Every cell of `varnel-cli list`, every MAC and digest and every derivation, with random keys,
nonces, AAD strings, tag lengths and message lengths (from empty to a few blocks past each size the
command line reads, writes and holds in pieces), in random text forms, through --data, --in or
standard input written in random chunks, with the result on standard output, in a file or in JSON.
Encryption must give what the reference gives; decryption must give back the cleartext of the
reference's ciphertext; a flipped bit in the tag, the ciphertext, the AAD or the nonce must fail
with exit code 1 and no output; what the cell must refuse (no padding and not whole blocks, a
wrap of a length it does not take) must fail with no output.

The cases follow from the seed alone: the test command runs a fixed one; scripts/differential.sh
runs more cases from a fresh one. A failing case is shrunk (shorter message, fewer AAD strings,
plainer forms) while it still fails, and printed with the seed and the command lines that fail.
"""

import argparse
import atexit
import base64
import hashlib
import json
import os
import random
import shlex
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import warnings

warnings.filterwarnings("ignore", category=DeprecationWarning)
warnings.filterwarnings("ignore", message=".*has been deprecated.*")
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import references as ref  # noqa: E402

# The sizes the command line works in (cli/io/PieceBuffer.h, cli/io/DataWriter.cpp, DataReader::ReadAll):
# messages fall a few blocks around them, hex and Base64 text being twice or 4/3 as long.
BOUNDARIES = [2048, 3072, 4096, 16384, 65536, 1 << 20]
# References written in Python here run slowly: their messages stay below this.
SLOW_LIMIT = 70000

KDF_DIGESTS = ["blake2s256", "blake2b512", "sha3-224", "sha3-256", "sha3-384", "sha3-512", "sha224", "sha256",
               "sha384", "sha512", "sm3", "sha1", "ripemd160", "whirlpool", "md5"]
TAG_LENGTHS = {"GCM": [16, 15, 14, 13, 12, 8, 4], "CCM": [16, 14, 12, 10, 8, 6, 4],
               # PyCryptodome's OCB takes tags of 8 bytes or more.
               "OCB": [16, 15, 14, 13, 12, 11, 10, 9, 8]}


class Run:
    """One varnel-cli command: its arguments, what goes to standard input (in chunks), the files
    it reads, and a text that shows it."""

    def __init__(self, cli, args, stdin=None, chunks=None, env=None, shown_input=None):
        self.cli, self.args, self.stdin, self.chunks, self.env = cli, args, stdin, chunks, env or {}
        self.shown_input = shown_input

    def shown(self):
        args = [a if len(a) <= 256 else a[:64] + "...(%d characters)" % len(a) for a in self.args]
        line = " ".join(shlex.quote(a) for a in ["varnel-cli"] + args)
        prefix = "".join(k + "=" + shlex.quote(v) + " " for k, v in self.env.items())
        if self.shown_input is None:
            return prefix + line
        if len(self.shown_input) > 256:
            return "(standard input: %d bytes, %s...) %s%s" % (len(self.shown_input) // 2, self.shown_input[:64], prefix, line)
        return "xxd -r -p <<< " + self.shown_input + " | " + prefix + line

    def go(self):
        env = dict(os.environ, **self.env)
        process = subprocess.Popen([self.cli] + self.args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, env=env)

        def feed():
            try:
                data = self.stdin or b""
                at = 0
                for size in self.chunks or [len(data)]:
                    process.stdin.write(data[at : at + size])
                    process.stdin.flush()
                    at += size
                process.stdin.write(data[at:])
                process.stdin.close()
            except BrokenPipeError:
                pass

        writer = threading.Thread(target=feed)
        writer.start()
        out = process.stdout.read()
        err = process.stderr.read()
        process.wait(timeout=120)
        writer.join()
        return process.returncode, out, err.decode(errors="replace")


class Case:
    """A case's parameters; all randomness is drawn into it, so that it can be run again and shrunk."""

    def __init__(self, **fields):
        self.__dict__.update(fields)

    def but(self, **changes):
        fields = dict(self.__dict__)
        fields.update(changes)
        return Case(**fields)


def random_bytes(rng, n):
    return bytes(rng.getrandbits(8) for _ in range(n))


def message_length(rng, cell_block, slow, whole):
    choice = rng.random()
    if choice < 0.45:
        return rng.randrange(0, 80)
    boundaries = [b for b in BOUNDARIES if not slow or b < SLOW_LIMIT]
    if whole:
        boundaries = [b for b in boundaries if b <= 1 << 20]
    base = rng.choice(boundaries)
    block = max(cell_block, 16)
    return max(0, base + block * rng.randrange(-3, 4) + rng.choice([0, 0, 1, -1, block // 2]))


def spaced_text(rng, text, plain):
    """Hex or Base64 text with the spacing scripts leave in it: line breaks, spaces, a tab."""
    if plain or rng.random() < 0.5 or not text:
        return text
    out, at = [], 0
    while at < len(text):
        n = rng.randrange(1, 80)
        out.append(text[at : at + n])
        at += n
    return rng.choice(["\n", " ", "\r\n", "\t"]).join(out) + rng.choice(["", "\n"])


def encode(rng, data, form, plain=False):
    if form == "hex":
        text = data.hex()
        return spaced_text(rng, text.upper() if rng.random() < 0.5 else text, plain).encode()
    if form == "base64":
        return spaced_text(rng, base64.b64encode(data).decode(), plain).encode()
    return data


def decode(text, form):
    if form == "hex":
        return bytes.fromhex(text.decode())
    if form == "base64":
        return base64.b64decode(text)
    return text


class Workspace:
    """A folder of the run's own (readable by its owner only) for the inputs, secrets and outputs
    of the commands; removed when the run ends."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="varnel-differential-")
        self.count = 0
        atexit.register(shutil.rmtree, self.dir, True)

    def path(self, name):
        self.count += 1
        return os.path.join(self.dir, str(self.count) + "-" + name)

    def write(self, name, data):
        path = self.path(name)
        with open(path, "wb") as f:
            f.write(data)
        return path


class Tester:
    def __init__(self, cli, cells):
        self.cli = cli
        self.cells = {c["name"]: c for c in cells}
        self.space = Workspace()

    # -- the pieces of a command line --------------------------------------------------------

    def secret(self, case, name, hex_value, via):
        """--key and --tag as a literal, file:PATH (a trailing line break is dropped) or env:NAME."""
        if via == "file":
            return ["--" + name, "file:" + self.space.write(name, (hex_value + "\n").encode())], {}
        if via == "env":
            return ["--" + name, "env:VARNEL_DIFF_" + name.upper()], {"VARNEL_DIFF_" + name.upper(): hex_value}
        return ["--" + name, hex_value], {}

    def data_input(self, case, data, form, via, rng):
        """The input as --data, --in FILE or standard input, in its form."""
        text = encode(rng, data, form, getattr(case, "plain", False))
        if via == "data" and b"\0" not in text and len(text) < 100000:
            try:
                return ["--in-form", form, "--data", text.decode("utf-8", "surrogateescape")], None, None
            except UnicodeDecodeError:
                pass
        if via == "file":
            return ["--in-form", form, "--in", self.space.write("in", text)], None, None
        chunks = None
        if len(text) > 1:
            chunks = [rng.randrange(1, max(2, min(len(text), 70000))) for _ in range(rng.randrange(1, 5))]
        return ["--in-form", form], text, chunks

    def output(self, form, via):
        if via == "file":
            path = self.space.path("out")
            return ["--out", path, "--out-form", form], path
        if via == "json":
            return ["--json", "--out-form", form], None
        return ["--out-form", form], None

    # -- cipher cases -------------------------------------------------------------------------

    def draw_cipher(self, rng, name):
        cell = self.cells[name]
        mode, cipher = cell["mode"], cell["cipher"]
        slow = cipher in ("IDEA",) or cipher.startswith("ARIA") and mode in ("GCM", "CCM") or mode == "GCM-SIV"
        key = random_bytes(rng, cell["key"])
        if mode == "XTS":
            while key[: len(key) // 2] == key[len(key) // 2 :]:
                key = random_bytes(rng, cell["key"])
        iv_length = cell["iv"]
        if mode == "GCM" and cipher != "XAES-256" and rng.random() < 0.5:
            iv_length = rng.choice([1, 8, 13, 16, 64, 128, 129, 200, 257, rng.randrange(1, 600)])
        elif mode == "CCM":
            iv_length = rng.randrange(7, 14)
        elif mode == "OCB":
            iv_length = rng.randrange(1, 16)
        iv = random_bytes(rng, iv_length) if iv_length else b""
        aad = None
        if cell["aead"]:
            if mode == "SIV":
                aad = [random_bytes(rng, rng.choice([0, 0, 1, 16, 17, rng.randrange(0, 200)])) for _ in range(rng.randrange(0, 4))]
            elif rng.random() < 0.8:
                aad = [random_bytes(rng, rng.choice([0, 1, 15, 16, 17, rng.randrange(0, 300)]))]
        tag_length = rng.choice(TAG_LENGTHS.get(mode, [16]))
        if mode == "OCB" and iv_length == 15 or cipher == "XAES-256":
            tag_length = 16  # see references.aead; XAES-256-GCM's tag is GCM's whole one
        whole = cell["wrap"] or mode in ("XTS", "CCM", "SIV", "GCM-SIV")
        length = message_length(rng, cell["block"], slow, whole)
        if cell["wrap"] and rng.random() < 0.8:
            length = max(16, length - length % 8) if cipher.startswith("AES") and mode == "Wrap" else length
            length = max(8, length - length % 8) if not cipher.startswith("AES") else length
        pad = True
        if mode in ("ECB", "CBC") and rng.random() < 0.3:
            pad = False
            if rng.random() < 0.7:
                length -= length % cell["block"]
        return Case(kind="cipher", cell=name, key=key, iv=iv, aad=aad, tag_length=tag_length, pad=pad,
                    clear=random_bytes(rng, length), input_rng=rng.getrandbits(32),
                    enc_in=rng.choice(["text", "hex", "base64"]), enc_via=rng.choice(["data", "file", "stdin"]),
                    enc_out=rng.choice(["hex", "base64", "raw"]), enc_to=rng.choice(["stdout", "file", "json"]),
                    dec_in=rng.choice(["hex", "base64", "raw"]), dec_via=rng.choice(["data", "file", "stdin"]),
                    dec_out=rng.choice(["text", "hex", "base64", "raw"]), dec_to=rng.choice(["stdout", "file", "json"]),
                    key_via=rng.choice(["literal", "literal", "file", "env"]), tag_len_given=rng.random() < 0.5,
                    flips=rng.getrandbits(32))

    def cipher_args(self, case, cell, nonce, aad, with_tag_length):
        args = ["--cipher", case.cell]
        if cell["iv"] or nonce:
            args += ["--iv", nonce.hex()]
        if not case.pad:
            args.append("--no-pad")
        for part in aad or []:
            args += ["--aad-hex", part.hex()]
        if cell["aead"] and (with_tag_length or case.tag_length != 16):
            args += ["--tag-len", str(case.tag_length)]
        return args

    def encrypt(self, case, cell, key, nonce, aad):
        rng = random.Random(case.input_rng)
        key_args, env = self.secret(case, "key", key.hex(), case.key_via)
        in_args, stdin, chunks = self.data_input(case, case.clear, case.enc_in, case.enc_via, rng)
        to = case.enc_to if case.enc_out != "raw" else "file"
        out_args, path = self.output(case.enc_out, to)
        run = Run(self.cli, ["encrypt"] + self.cipher_args(case, cell, nonce, aad, case.tag_len_given) + key_args + in_args + out_args,
                  stdin, chunks, env, case.clear.hex() if stdin is not None else None)
        code, out, err = run.go()
        result = {"code": code, "stdout": out, "stderr": err, "run": run, "path": path}
        if code != 0:
            return result
        lines = out.split(b"\n")
        if to == "json":
            obj = json.loads(out)
            result["cipher"] = decode(obj["ciphertext"].encode(), case.enc_out)
            result["tag"] = bytes.fromhex(obj.get("tag", ""))
        elif to == "file":
            with open(path, "rb") as f:
                written = f.read()
            result["cipher"] = written if case.enc_out == "raw" else decode(written.rstrip(b"\n"), case.enc_out)
            result["tag"] = bytes.fromhex(lines[0].decode()) if cell["aead"] else b""
        else:
            result["cipher"] = decode(lines[0], case.enc_out)
            result["tag"] = bytes.fromhex(lines[1].decode()) if cell["aead"] else b""
        return result

    def decrypt(self, case, cell, key, nonce, aad, sealed, tag, salt=0):
        rng = random.Random(case.input_rng + 1 + salt)
        key_args, env = self.secret(case, "key", key.hex(), case.key_via)
        args = ["decrypt"] + self.cipher_args(case, cell, nonce, aad, case.tag_len_given) + key_args
        if cell["aead"]:
            tag_args, tag_env = self.secret(case, "tag", tag.hex(), rng.choice(["literal", "file", "env"]))
            args += tag_args
            env.update(tag_env)
        in_args, stdin, chunks = self.data_input(case, sealed, case.dec_in, case.dec_via, rng)
        to = case.dec_to if case.dec_out != "raw" else "file"
        out_args, path = self.output(case.dec_out, to)
        run = Run(self.cli, args + in_args + out_args, stdin, chunks, env, sealed.hex() if stdin is not None else None)
        code, out, err = run.go()
        result = {"code": code, "stdout": out, "stderr": err, "run": run, "path": path}
        if code != 0:
            return result
        if to == "json":
            obj = json.loads(out)
            text = obj["cleartext"]
            result["clear"] = text.encode("utf-8") if obj["form"] == "text" else decode(text.encode(), obj["form"])
        elif to == "file":
            with open(path, "rb") as f:
                written = f.read()
            result["clear"] = written if case.dec_out in ("raw", "text") else decode(written.rstrip(b"\n"), case.dec_out)
        else:
            result["clear"] = out if case.dec_out == "text" else decode(out.rstrip(b"\n"), case.dec_out)
        return result

    def refused_quietly(self, result, codes):
        """A refusal: the exit code, nothing on standard output, no file."""
        faults = []
        if result["code"] not in codes:
            faults.append("exit code %d, not %s (%s)" % (result["code"], "/".join(map(str, codes)), result["stderr"].strip()))
        # With --json the refusal itself is the one object printed.
        if result["stdout"] and not self.json_error(result["stdout"], result["code"]):
            faults.append("gave output: %r" % result["stdout"][:80])
        if result["path"] and os.path.exists(result["path"]):
            faults.append("left a file")
        return faults

    @staticmethod
    def json_error(out, code):
        try:
            obj = json.loads(out)
        except ValueError:
            return False
        return set(obj) == {"error", "exit"} and obj["exit"] == code

    def run_cipher(self, case):
        cell = self.cells[case.cell]
        mode = cell["mode"]
        faults = []

        def fault(what, result):
            faults.append(what + "\n    " + result["run"].shown() + "\n    " + result["stderr"].strip()[:300])

        try:
            if cell["aead"]:
                expected = ref.aead(cell, case.key, case.iv, case.aad or [], case.clear, case.tag_length)
            elif cell["wrap"]:
                expected = (ref.wrap(cell, case.key, case.clear), b"")
            else:
                expected = (ref.plain(cell, case.key, case.iv, case.clear, case.pad), b"")
        except ref.Refused:
            expected = None

        sealed = self.encrypt(case, cell, case.key, case.iv, case.aad)
        if expected is None:
            for f in self.refused_quietly(sealed, [3]):
                fault("encryption the cell must refuse: " + f, sealed)
            return faults
        if sealed["code"] != 0:
            fault("encryption failed", sealed)
            return faults
        randomised = expected[0] is None  # the Triple-DES wrap's random IV
        if randomised:
            try:
                if ref.unwrap(cell, case.key, sealed["cipher"]) != case.clear:
                    fault("the reference unwraps another key", sealed)
            except ref.Refused:
                fault("the reference refuses the wrapped key", sealed)
            expected = (ref.des3_wrap(case.key, case.clear, random.Random(case.flips).randbytes(8)), b"")
        elif (sealed["cipher"], sealed["tag"]) != expected:
            fault("ciphertext of %d bytes %s... tag %s, the reference's of %d bytes %s... tag %s" % (
                len(sealed["cipher"]), sealed["cipher"].hex()[:64], sealed["tag"].hex(), len(expected[0]),
                expected[0].hex()[:64], expected[1].hex()), sealed)

        opened = self.decrypt(case, cell, case.key, case.iv, case.aad, expected[0], expected[1])
        if opened["code"] != 0:
            fault("decryption of the reference's ciphertext failed", opened)
        elif opened["clear"] != case.clear:
            fault("decryption gave %d bytes, %s...%s, not %d bytes, %s...%s" % (
                len(opened["clear"]), opened["clear"][:16].hex(), opened["clear"][-8:].hex(),
                len(case.clear), case.clear[:16].hex(), case.clear[-8:].hex()), opened)

        if not case.pad and expected[0]:
            cut = expected[0][:-1]
            refused = self.decrypt(case, cell, case.key, case.iv, case.aad, cut, b"", 1)
            for f in self.refused_quietly(refused, [3]):
                fault("decryption of a ciphertext that is not whole blocks: " + f, refused)
        if cell["aead"] or cell["wrap"]:
            faults += self.forgeries(case, cell, expected)
        return faults

    def forgeries(self, case, cell, expected):
        """A bit flipped in the tag, the ciphertext, the AAD or the nonce: exit code 1, no output."""
        rng = random.Random(case.flips)
        sealed, tag = expected
        faults = []
        tries = []

        def flip(data):
            i = rng.randrange(len(data))
            return data[:i] + bytes([data[i] ^ (1 << rng.randrange(8))]) + data[i + 1 :]

        if cell["aead"]:
            tries.append(("tag", case.iv, case.aad, sealed, flip(tag)))
        if sealed:
            tries.append(("ciphertext", case.iv, case.aad, flip(sealed), tag))
        if cell["aead"]:
            aad = list(case.aad or [])
            filled = [i for i, part in enumerate(aad) if part]
            if filled:
                i = rng.choice(filled)
                aad[i] = flip(aad[i])
            elif cell["mode"] == "SIV":
                # S2V counts strings: one empty string more is other associated data.
                aad.append(b"")
            else:
                aad = [b"\0"]
            tries.append(("AAD", case.iv, aad, sealed, tag))
            if case.iv:
                tries.append(("nonce", flip(case.iv), case.aad, sealed, tag))
        for what, nonce, aad, data, t in tries:
            result = self.decrypt(case, cell, case.key, nonce, aad, data, t, 2 + len(faults))
            for f in self.refused_quietly(result, [1]):
                faults.append("a flipped bit in the %s: %s\n    %s" % (what, f, result["run"].shown()))
        return faults

    def shrink_cipher(self, case):
        cell = self.cells[case.cell]
        block = max(cell["block"], 8)
        n = len(case.clear)
        yield case.but(enc_via="data", dec_via="data", enc_in="hex", dec_in="hex", key_via="literal",
                       enc_to="stdout", dec_to="stdout", enc_out="hex", dec_out="hex", plain=True)
        for length in sorted({0, n // 2 - n // 2 % block, n - block, n - 1, 16, 24}):
            if 0 <= length < n:
                yield case.but(clear=case.clear[:length])
        if case.aad:
            yield case.but(aad=None if cell["mode"] != "SIV" else [])
            yield case.but(aad=case.aad[:-1])
            yield case.but(aad=[part[: len(part) // 2] for part in case.aad])

    # -- derivations --------------------------------------------------------------------------

    def draw_derive(self, rng, names):
        method = rng.choice(["scrypt", "pbkdf2", "pkcs12", "bytestokey", "simple", "random"])
        digest = rng.choice(KDF_DIGESTS)
        pass_length = rng.choice([0, 1, 8, 16, 33, rng.randrange(0, 200)]) if method != "random" else 0
        salt = None if method in ("simple", "random") or rng.random() < 0.2 else random_bytes(rng, rng.choice([0, 1, 8, 16, rng.randrange(0, 40)]))
        return Case(kind="derive", cell=rng.choice(names) if rng.random() < 0.8 else None,
                    length=rng.choice([1, 16, 48, 100, 1000]), method=method, digest=digest,
                    password=random_bytes(rng, pass_length), pass_form=rng.choice(["text", "hex", "base64"]),
                    pass_via=rng.choice(["literal", "file"]), salt=salt, salt_form=rng.choice(["hex", "text", "base64"]),
                    iterations=rng.randrange(1, 4 if digest == "whirlpool" else 60), ident=rng.randrange(1, 4),
                    n=rng.randrange(1, 11), r=rng.randrange(1, 9), p=rng.randrange(1, 4), json=rng.random() < 0.3)

    def run_derive(self, case):
        args = ["derive", "--method", case.method]
        if case.cell:
            args += ["--cipher", case.cell]
            cell = self.cells[case.cell]
            key_length, iv_length = cell["key"], cell["iv"]
            takes_iv = cell["iv"] > 0 and cell["mode"] not in ("ECB", "SIV") and not cell["wrap"]
        else:
            args += ["--length", str(case.length)]
            key_length, iv_length, takes_iv = case.length, 0, False
        env = {}
        if case.method != "random":
            text = case.password if case.pass_form == "text" else encode(random.Random(1), case.password, case.pass_form)
            # What a literal or a file cannot carry as it is goes in hex.
            if case.pass_form == "text" and (b"\0" in text or text[-1:] in (b"\n", b"\r") or text.startswith(b"-")):
                text = case.password.hex().encode()
                form = "hex"
            else:
                form = case.pass_form
            if case.pass_via == "file" or b"\0" in text:
                args += ["--pass", "file:" + self.space.write("pass", text + b"\n")]
            else:
                args += ["--pass", text.decode("utf-8", "surrogateescape")]
            args += ["--pass-form", form]
            if not case.password:
                args.append("--empty-pass")
        if case.salt is not None:
            text = case.salt if case.salt_form == "text" else encode(random.Random(2), case.salt, case.salt_form)
            form = case.salt_form
            if form == "text" and text[-1:] in (b"\n", b"\r"):
                text, form = case.salt.hex().encode(), "hex"
            args += ["--salt", "file:" + self.space.write("salt", text), "--salt-form", form]
        if case.method in ("pbkdf2", "pkcs12", "bytestokey"):
            args += ["--digest", case.digest, "--iterations", str(case.iterations)]
        if case.method == "pkcs12":
            args += ["--id", str(case.ident)]
        if case.method == "scrypt":
            args += ["--n", str(case.n), "--r", str(case.r), "--p", str(case.p)]
        if case.json:
            args.append("--json")

        salt = case.salt or b""
        total = key_length + (iv_length if case.method == "bytestokey" else 0)
        expected = {
            "scrypt": lambda: ref.scrypt(case.password, salt, case.n, case.r, case.p, total),
            "pbkdf2": lambda: ref.pbkdf2(case.digest, case.password, salt, case.iterations, total),
            "pkcs12": lambda: ref.pkcs12(case.digest, case.password, salt, case.iterations, case.ident, total),
            "bytestokey": lambda: ref.bytes_to_key(case.digest, case.password, salt, case.iterations, total),
            "simple": lambda: ref.xor_fold(case.password, total),
            "random": lambda: None,
        }[case.method]()
        weak = expected is not None and not any(expected[:key_length])
        if weak:
            args.append("--weak-key")
        run = Run(self.cli, args)
        code, out, err = run.go()
        faults = []
        if code != 0:
            return ["derivation failed (%d): %s\n    %s" % (code, err.strip(), run.shown())]
        if case.cell is None:
            got = bytes.fromhex(json.loads(out)["bytes"] if case.json else out.decode().strip())
            key, iv = got, b""
        elif case.json:
            obj = json.loads(out)
            key, iv = bytes.fromhex(obj["key"]), bytes.fromhex(obj.get("iv", ""))
        else:
            fields = dict(line.split(" ", 1) for line in out.decode().strip().split("\n"))
            key, iv = bytes.fromhex(fields["key"]), bytes.fromhex(fields.get("iv", ""))
        if len(key) != key_length or len(iv) != (iv_length if takes_iv else 0):
            faults.append("key of %d bytes and IV of %d, not %d and %d" % (len(key), len(iv), key_length, iv_length if takes_iv else 0))
        if expected is not None and key != expected[:key_length]:
            faults.append("key %s, the reference %s" % (key.hex(), expected[:key_length].hex()))
        if case.method == "bytestokey" and takes_iv and iv != expected[key_length:]:
            faults.append("IV %s, the reference %s" % (iv.hex(), expected[key_length:].hex()))
        # No part of the IV repeats the key: 8 bytes of the IV found in the key would be no chance.
        for at in range(0, max(0, len(iv) - 7)):
            if iv[at : at + 8] in key:
                faults.append("the IV's bytes %d to %d are in the key" % (at, at + 8))
                break
        return [f + "\n    " + run.shown() for f in faults]

    def shrink_derive(self, case):
        yield case.but(json=False, pass_via="literal", pass_form="hex")
        if len(case.password) > 1:
            yield case.but(password=case.password[: len(case.password) // 2])

    # -- MACs and digests ---------------------------------------------------------------------

    def draw_mac(self, rng):
        name = rng.choice(["SipHash", "Poly1305"] + KDF_DIGESTS)
        key = None
        if name == "SipHash":
            key = random_bytes(rng, 16)
        elif name == "Poly1305":
            key = random_bytes(rng, 32)
        elif rng.random() < 0.6:
            key = random_bytes(rng, rng.choice([1, 16, 64, 65, 128, 129, rng.randrange(1, 200)]))
        return Case(kind="mac", name=name, key=key, data=random_bytes(rng, message_length(rng, 1, name == "whirlpool", False)),
                    input_rng=rng.getrandbits(32), in_form=rng.choice(["text", "hex", "base64"]),
                    via=rng.choice(["data", "file", "stdin"]), out_form=rng.choice(["hex", "base64"]),
                    json=rng.random() < 0.3, flips=rng.getrandbits(32))

    def run_mac(self, case):
        rng = random.Random(case.input_rng)
        expected = ref.digest(case.name, case.data) if case.key is None else ref.mac(case.name, case.key, case.data)
        key_args = ["--key", case.key.hex()] if case.key is not None else []
        if case.key is not None and self.weak_mac_key(case.name, case.key):
            key_args.append("--weak-key")
        in_args, stdin, chunks = self.data_input(case, case.data, case.in_form, case.via, rng)
        shown = case.data.hex() if stdin is not None else None
        run = Run(self.cli, ["mac", "--digest", case.name] + key_args + in_args + ["--out-form", case.out_form] +
                  (["--json"] if case.json else []), stdin, chunks, None, shown)
        code, out, err = run.go()
        if code != 0:
            return ["mac failed (%d): %s\n    %s" % (code, err.strip(), run.shown())]
        text = json.loads(out)["mac"] if case.json else out.decode().strip()
        got = decode(text.encode(), case.out_form)
        faults = []
        if got != expected:
            faults.append("mac %s, the reference %s\n    %s" % (got.hex(), expected.hex(), run.shown()))
        flipped = bytearray(expected)
        flipped[random.Random(case.flips).randrange(len(flipped))] ^= 1
        for value, want in ((expected, 0), (bytes(flipped), 1)):
            in_args, stdin, chunks = self.data_input(case, case.data, case.in_form, case.via, rng)
            run = Run(self.cli, ["verify", "--digest", case.name] + key_args + in_args + ["--expected", value.hex()],
                      stdin, chunks, None, shown)
            code, out, err = run.go()
            if code != want:
                faults.append("verify of %s gave %d, not %d\n    %s" % ("the value" if want == 0 else "a changed value", code, want, run.shown()))
        return faults

    @staticmethod
    def weak_mac_key(name, key):
        """All zero bytes, or a Poly1305 key whose clamped r or whose s is zero."""
        if name == "SipHash":
            key = (key + bytes(16))[:16]
        if not any(key):
            return True
        clamp = bytes.fromhex("ffffff0ffcffff0ffcffff0ffcffff0f")
        return name == "Poly1305" and (not any(a & b for a, b in zip(key[:16], clamp)) or not any(key[16:]))

    def shrink_mac(self, case):
        yield case.but(json=False, via="data", in_form="hex", plain=True)
        if case.data:
            yield case.but(data=case.data[: len(case.data) // 2])

    # -- the command line's own MACs, digests and derivations ---------------------------------

    def draw_shaped(self, rng):
        name = rng.choice(["CMAC", "GMAC", "KMAC128", "KMAC256", "BLAKE2b-MAC", "BLAKE2s-MAC", "SipHash",
                           "SHA-512/224", "SHA-512/256", "SHAKE128", "SHAKE256"])
        cipher, key, iv, custom, length, rounds = None, None, None, None, None, None
        if name == "CMAC":
            cipher = rng.choice(sorted(ref.CMAC_CIPHERS))
            key = random_bytes(rng, ref.CMAC_CIPHERS[cipher][1])
        elif name == "GMAC":
            cipher = rng.choice(sorted(ref.GMAC_CIPHERS))
            key, iv = random_bytes(rng, ref.GMAC_CIPHERS[cipher]), random_bytes(rng, rng.choice([12, 8, 16, 60]))
        elif name.startswith("KMAC"):
            key = random_bytes(rng, rng.choice([4, 16, 32, 100, 512]))
            custom = random_bytes(rng, rng.randrange(0, 40)).hex()[: rng.randrange(0, 40)] if rng.random() < 0.6 else None
            length = rng.choice([None, 1, 16, 32, 64, 200, 1000])
        elif name.startswith("BLAKE2"):
            most = 64 if name == "BLAKE2b-MAC" else 32
            key = random_bytes(rng, rng.randrange(1, most + 1))
            length = rng.choice([None, 1, 16, most])
        elif name == "SipHash":
            key = random_bytes(rng, 16)
            length = rng.choice([8, 16])
            rounds = rng.choice([None, (1, 3), (4, 8), (2, 4)])
        elif name.startswith("SHAKE"):
            length = rng.choice([None, 1, 32, 100, 5000])
        return Case(kind="shaped", name=name, cipher=cipher, key=key, iv=iv, custom=custom, length=length,
                    rounds=rounds, data=random_bytes(rng, message_length(rng, 1, name == "KMAC256", False)),
                    input_rng=rng.getrandbits(32), in_form=rng.choice(["text", "hex", "base64"]),
                    via=rng.choice(["data", "file", "stdin"]), flips=rng.getrandbits(32))

    def shaped_expected(self, case):
        data = case.data
        if case.name == "CMAC":
            return ref.cmac(case.cipher, case.key, data)
        if case.name == "GMAC":
            return ref.gmac(case.cipher, case.key, case.iv, data)
        if case.name.startswith("KMAC"):
            bits = int(case.name[4:])
            return ref.kmac(bits, case.key, data, case.length or bits // 4, (case.custom or "").encode())
        if case.name.startswith("BLAKE2"):
            return ref.keyed_blake2(case.name, case.key, data, case.length or (64 if case.name == "BLAKE2b-MAC" else 32))
        if case.name == "SipHash":
            return ref.siphash(case.key, data, case.length, case.rounds)
        if case.name.startswith("SHAKE"):
            return ref.shake(case.name.lower(), data, case.length or (32 if case.name == "SHAKE128" else 64))
        return hashlib.new(case.name.lower().replace("-", "").replace("/", "_"), data).digest()

    def run_shaped(self, case):
        rng = random.Random(case.input_rng)
        expected = self.shaped_expected(case)
        args = ["--digest", case.name]
        if case.key is not None:
            args += ["--key", case.key.hex()] + (["--weak-key"] if not any(case.key) else [])
        if case.cipher:
            args += ["--cipher", case.cipher]
        if case.iv is not None:
            args += ["--iv", case.iv.hex()]
        if case.custom is not None:
            args += ["--custom", case.custom]
        if case.length is not None:
            args += ["--length", str(case.length)]
        if case.rounds:
            args += ["--rounds", "%d-%d" % case.rounds]
        in_args, stdin, chunks = self.data_input(case, case.data, case.in_form, case.via, rng)
        run = Run(self.cli, ["mac"] + args + in_args, stdin, chunks)
        code, out, err = run.go()
        if code != 0:
            return ["mac failed (%d): %s\n    %s" % (code, err.strip(), run.shown())]
        faults = []
        if bytes.fromhex(out.decode().strip()) != expected:
            faults.append("mac %s, the reference %s\n    %s" % (out.decode().strip(), expected.hex(), run.shown()))
        flipped = bytearray(expected)
        flipped[random.Random(case.flips).randrange(len(flipped))] ^= 1
        for value, want in ((expected, 0), (bytes(flipped), 1)):
            in_args, stdin, chunks = self.data_input(case, case.data, case.in_form, case.via, rng)
            run = Run(self.cli, ["verify"] + args + in_args + ["--expected", value.hex()], stdin, chunks)
            code, out, err = run.go()
            if code != want:
                faults.append("verify of %s gave %d, not %d\n    %s" % ("the value" if want == 0 else "a changed value", code, want, run.shown()))
        return faults

    def shrink_shaped(self, case):
        yield case.but(via="data", in_form="hex", plain=True)
        if case.data:
            yield case.but(data=case.data[: len(case.data) // 2])

    def draw_kdf(self, rng):
        method = rng.choice(["hkdf", "hkdf-extract", "hkdf-expand", "x963", "kbkdf", "argon2id", "argon2i"])
        digest = rng.choice(sorted(ref.HASHES))
        cipher = rng.choice([None, "AES-128", "AES-256", "3 Keys Triple-DES"]) if method == "kbkdf" else None
        key_length = {"AES-128": 16, "AES-256": 32, "3 Keys Triple-DES": 24}.get(cipher, rng.choice([1, 16, 32, 80]))
        length = rng.choice([1, 16, 32, 100, 255 * 20])
        if method == "hkdf-extract":
            length = hashlib.new(digest).digest_size
        elif method.startswith("hkdf"):
            length = min(length, 255 * hashlib.new(digest).digest_size)
        elif method.startswith("argon2"):
            length = rng.choice([16, 32, 100])  # libsodium makes 16 bytes at least
        return Case(kind="kdf", method=method, digest=digest, cipher=cipher, key=random_bytes(rng, key_length),
                    salt=random_bytes(rng, 16 if method.startswith("argon2") else rng.choice([0, 1, 16, 80])),
                    info=random_bytes(rng, rng.choice([0, 1, 10, 200])), length=length,
                    passes=rng.randrange(3, 5), memory=rng.choice([8, 64, 256]))

    def run_kdf(self, case):
        args = ["derive", "--method", case.method, "--length", str(case.length), "--pass-form", "hex",
                "--pass", case.key.hex()]
        if case.method in ("hkdf", "hkdf-extract", "hkdf-expand", "x963") or (case.method == "kbkdf" and not case.cipher):
            args += ["--digest", case.digest]
        if case.cipher:
            args += ["--cipher", case.cipher]
        if case.method in ("hkdf", "hkdf-extract", "argon2id", "argon2i") and case.salt:
            args += ["--salt", case.salt.hex()]
        if case.method in ("hkdf", "hkdf-expand", "x963", "kbkdf") and case.info:
            args += ["--info", case.info.hex()]
        if case.method.startswith("argon2"):
            args += ["--t", str(case.passes), "--m", str(case.memory), "--p", "1"]
            expected = ref.argon2(case.method, case.key, case.salt, case.passes, case.memory, case.length)
        elif case.method == "x963":
            expected = ref.x963(case.digest, case.key, case.info, case.length)
        elif case.method == "kbkdf":
            expected = ref.kbkdf(case.digest, case.cipher, case.key, case.info, case.length)
        else:
            expected = ref.hkdf(case.method, case.digest, case.key, case.salt, case.info, case.length)
        if not any(expected):
            args.append("--weak-key")
        run = Run(self.cli, args)
        code, out, err = run.go()
        if code != 0:
            return ["derivation failed (%d): %s\n    %s" % (code, err.strip(), run.shown())]
        if bytes.fromhex(out.decode().strip()) != expected:
            return ["derived %s, the reference %s\n    %s" % (out.decode().strip(), expected.hex(), run.shown())]
        return []

    def shrink_kdf(self, case):
        if case.length > 1:
            yield case.but(length=case.length // 2 if case.method != "hkdf-extract" else case.length)

    # -- the whole ---------------------------------------------------------------------------

    def run(self, case):
        return {"cipher": self.run_cipher, "derive": self.run_derive, "mac": self.run_mac, "shaped": self.run_shaped,
                "kdf": self.run_kdf}[case.kind](case)

    def shrink(self, case, faults):
        shrinkers = {"cipher": self.shrink_cipher, "derive": self.shrink_derive, "mac": self.shrink_mac,
                     "shaped": self.shrink_shaped, "kdf": self.shrink_kdf}
        for _ in range(60):
            for smaller in shrinkers[case.kind](case):
                if smaller.__dict__ == case.__dict__:
                    continue
                smaller_faults = self.run(smaller)
                if smaller_faults:
                    case, faults = smaller, smaller_faults
                    break
            else:
                break
        return case, faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--cli", required=True, help="the varnel-cli to test")
    parser.add_argument("--seed", type=int, help="the cases' seed (default: a fresh one)")
    parser.add_argument("--cases", type=int, default=600)
    options = parser.parse_args()
    seed = options.seed if options.seed is not None else int.from_bytes(os.urandom(4), "big")
    listed = subprocess.run([options.cli, "list", "--json"], capture_output=True, check=True)
    cells = json.loads(listed.stdout)["ciphers"]
    tester = Tester(options.cli, cells)
    names = [c["name"] for c in cells]
    rng = random.Random(seed)
    started = time.monotonic()
    failed = 0
    counts = {"cipher": 0, "derive": 0, "mac": 0, "shaped": 0, "kdf": 0}
    for number in range(options.cases):
        # Every cell once first, so that each run covers the whole catalogue.
        choice = rng.random()
        if number < len(names):
            case = tester.draw_cipher(rng, names[number])
        elif choice < 0.7:
            case = tester.draw_cipher(rng, rng.choice(names))
        elif choice < 0.8:
            case = tester.draw_derive(rng, names)
        elif choice < 0.88:
            case = tester.draw_mac(rng)
        elif choice < 0.95:
            case = tester.draw_shaped(rng)
        else:
            case = tester.draw_kdf(rng)
        counts[case.kind] += 1
        faults = tester.run(case)
        if faults:
            failed += 1
            case, faults = tester.shrink(case, faults)
            print("FAILED: case %d of seed %d (%s), shrunk:" % (number, seed, getattr(case, "cell", None) or getattr(case, "name", case.kind)))
            for f in faults:
                print("  " + f)
            print("  replay: %s --cli %s --seed %d --cases %d" % (sys.argv[0], options.cli, seed, number + 1))
            sys.stdout.flush()
    print("differential: %d cases (%d cipher over %d cells, %d derivations, %d MACs and digests, %d of the command "
          "line's own MACs and digests, %d of its derivations), %d failed, seed %d, %.0f s" % (
              options.cases, counts["cipher"], len(names), counts["derive"], counts["mac"], counts["shaped"],
              counts["kdf"], failed, seed, time.monotonic() - started))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
