#!/usr/bin/python3
"""varnel-cli --layout against blobs other libraries write whole, and the reverse.

Each row builds a blob with an independent tool (Python `cryptography`, PyCryptodome, `openssl enc`)
in the layout a library writes, decrypts it with varnel-cli, and has varnel-cli encrypt in the same
layout for the tool to open. Keys, nonces and messages come from a fixed seed.
"""

import argparse
import base64
import os
import random
import subprocess
import sys
import tempfile

from cryptography.hazmat.primitives import padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
from cryptography.hazmat.primitives.ciphers.aead import AESCCM, AESGCM, AESOCB3, ChaCha20Poly1305
from Cryptodome.Cipher import AES, ChaCha20_Poly1305

SEED = 3030
rng = random.Random(SEED)
failures = []


def rand(n):
    return bytes(rng.getrandbits(8) for _ in range(n))


def run(cli, args, data=None):
    return subprocess.run([cli] + args, input=data, capture_output=True)


def check(name, ok, detail=""):
    if not ok:
        failures.append(f"{name}: {detail}")


def encode(blob, form):
    return {"hex": blob.hex().encode(), "base64": base64.b64encode(blob), "raw": blob}[form]


def decode(out, form):
    return {"hex": lambda: bytes.fromhex(out.decode()), "base64": lambda: base64.b64decode(out),
            "raw": lambda: out}[form]()


# Sealers and openers of the independent libraries: seal(key, nonce, message) -> blob in the
# layout, open(key, nonce, blob) -> message (the nonce None where the blob holds it).
def cbc_seal(key, iv, m):
    padder = padding.PKCS7(128).padder()
    e = Cipher(algorithms.AES(key), modes.CBC(iv)).encryptor()
    return iv + e.update(padder.update(m) + padder.finalize()) + e.finalize()


def cbc_open(key, _, blob):
    d = Cipher(algorithms.AES(key), modes.CBC(blob[:16])).decryptor()
    unpadder = padding.PKCS7(128).unpadder()
    return unpadder.update(d.update(blob[16:]) + d.finalize()) + unpadder.finalize()


def pycryptodome_seal(mode, tag_len=16):
    def seal(key, nonce, m):
        c = AES.new(key, mode, nonce=nonce, mac_len=tag_len)
        ct, tag = c.encrypt_and_digest(m)
        return nonce + tag + ct

    def open_(key, _, blob):
        n = {AES.MODE_GCM: 16, AES.MODE_CCM: 11, AES.MODE_OCB: 15}[mode]
        c = AES.new(key, mode, nonce=blob[:n], mac_len=tag_len)
        return c.decrypt_and_verify(blob[n + tag_len:], blob[n:n + tag_len])
    return seal, open_


def xchacha_seal(key, nonce, m):
    ct, tag = ChaCha20_Poly1305.new(key=key, nonce=nonce).encrypt_and_digest(m)
    return ct + tag


def xchacha_open(key, nonce, blob):
    return ChaCha20_Poly1305.new(key=key, nonce=nonce).decrypt_and_verify(blob[:-16], blob[-16:])


# name, cipher, layout, key length, nonce length, nonce apart (given as --iv), seal, open, form,
# extra options
pyc_gcm = pycryptodome_seal(AES.MODE_GCM)
pyc_ccm = pycryptodome_seal(AES.MODE_CCM)
# PyCryptodome 3.11 gets OCB's 15-byte nonces wrong (RFC 7253's vectors fail): cryptography's OCB
# writes that layout instead.
pyc_ocb = (lambda k, n, m: n + (lambda s: s[-16:] + s[:-16])(AESOCB3(k).encrypt(n, m, None)),
           lambda k, _, b: AESOCB3(k).decrypt(b[:15], b[31:] + b[15:31], None))
pyc_gcm12 = pycryptodome_seal(AES.MODE_GCM, 12)
ROWS = [
    ("go AES-GCM", "aes-256-gcm", "go", 32, 12, False,
     lambda k, n, m: n + AESGCM(k).encrypt(n, m, None),
     lambda k, _, b: AESGCM(k).decrypt(b[:12], b[12:], None), "hex", []),
    ("go ChaCha20-Poly1305", "chacha20-poly1305", "go", 32, 12, False,
     lambda k, n, m: n + ChaCha20Poly1305(k).encrypt(n, m, b"hdr"),
     lambda k, _, b: ChaCha20Poly1305(k).decrypt(b[:12], b[12:], b"hdr"), "base64", ["--aad", "hdr"]),
    ("java AES-GCM", "aes-128-gcm", "java", 16, 12, True,
     lambda k, n, m: AESGCM(k).encrypt(n, m, None),
     lambda k, n, b: AESGCM(k).decrypt(n, b, None), "raw", []),
    ("webcrypto AES-GCM", "aes-256-gcm", "webcrypto", 32, 12, True,
     lambda k, n, m: AESGCM(k).encrypt(n, m, None),
     lambda k, n, b: AESGCM(k).decrypt(n, b, None), "base64", []),
    ("sodium XChaCha20-Poly1305", "xchacha20-poly1305", "sodium", 32, 24, True, xchacha_seal, xchacha_open,
     "hex", []),
    ("pycryptodome AES-GCM", "aes-256-gcm", "pycryptodome", 32, 16, False, *pyc_gcm, "base64", []),
    ("pycryptodome AES-CCM", "aes-128-ccm", "pycryptodome", 16, 11, False, *pyc_ccm, "hex", []),
    ("pycryptodome AES-OCB", "aes-192-ocb", "pycryptodome", 24, 15, False, *pyc_ocb, "raw", []),
    ("iv,tag,ct with a 12-byte tag", "aes-256-gcm", "iv,tag,ct", 32, 16, False, *pyc_gcm12, "hex",
     ["--tag-len", "12", "--iv-len", "16"]),
    ("CCM iv,ct,tag (held back, taken whole)", "aes-256-ccm", "iv,ct,tag", 32, 12, False,
     lambda k, n, m: n + AESCCM(k).encrypt(n, m, None),
     lambda k, _, b: AESCCM(k).decrypt(b[:12], b[12:], None), "hex", []),
    ("CBC iv,ct", "aes-256-cbc", "iv,ct", 32, 16, False, cbc_seal, cbc_open, "base64", []),
]

# Message lengths: empty, short, around the 16 KiB pieces the reader reads and past the first MiB.
LENGTHS = [0, 5, 16384 + 7, (1 << 20) + 300]


def layout_rows(cli, tmp):
    for name, cipher, layout, klen, nlen, apart, seal, open_, form, extra in ROWS:
        for length in LENGTHS:
            if length > 1 << 20 and form != "raw" and layout not in ("go", "iv,ct"):
                continue
            key, nonce, message = rand(klen), rand(nlen), rand(length)
            label = f"{name}, {length} bytes, {form}"
            base = ["--cipher", cipher, "--key", key.hex(), "--layout", layout] + extra
            if apart:
                base += ["--iv", nonce.hex()]
            blob = seal(key, nonce, message)
            # Decryption, the blob through a file and through standard input.
            path = os.path.join(tmp, "blob")
            with open(path, "wb") as f:
                f.write(encode(blob, form))
            for source in (["--in", path], ["--in", "-"]):
                r = run(cli, ["decrypt", "--in-form", form, "--out-form", "hex"] + base + source,
                        None if source[1] == path else encode(blob, form))
                check(label + " decrypt " + source[1], r.returncode == 0 and
                      bytes.fromhex(r.stdout.decode()) == message, r.stderr.decode()[:300])
            # A flipped bit in the tag, wherever the layout keeps it, fails with no output.
            if "tag" in layout or layout in ("go", "java", "webcrypto", "sodium", "pycryptodome"):
                bad = bytearray(blob)
                at = len(blob) - 1 if layout != "pycryptodome" and layout != "iv,tag,ct" else nlen
                bad[at] ^= 1
                r = run(cli, ["decrypt", "--in-form", form] + base, encode(bytes(bad), form))
                check(label + " flipped tag", r.returncode == 1 and r.stdout == b"", str(r.returncode))
            # Encryption in the layout, opened by the library; the nonce in the blob is random
            # unless it is given apart.
            with open(path, "wb") as f:
                f.write(message)
            out = os.path.join(tmp, "sealed")
            r = run(cli, ["encrypt", "--in", path, "--out", out, "--out-form", form] + base)
            sealed = open(out, "rb").read() if r.returncode == 0 else b""
            try:
                opened = open_(key, nonce, decode(sealed, form)) if r.returncode == 0 else None
            except Exception as e:  # a library that refuses the blob
                opened = repr(e)
            check(label + " encrypt", opened == message, r.stderr.decode()[:300] or str(opened)[:100])


def openssl_rows(cli, tmp):
    # openssl enc's "Salted__" file, raw and Base64, and the salt alone before the ciphertext.
    env = dict(os.environ, LAYOUT_PASS="layout pass")
    message = rand(1000)
    path, enc = os.path.join(tmp, "m"), os.path.join(tmp, "m.enc")
    with open(path, "wb") as f:
        f.write(message)
    subprocess.run(["openssl", "enc", "-aes-256-cbc", "-pbkdf2", "-pass", "env:LAYOUT_PASS", "-in", path,
                    "-out", enc], check=True, env=env)
    blob = open(enc, "rb").read()
    args = ["--cipher", "aes-256-cbc", "--pass", "env:LAYOUT_PASS", "--pbkdf2", "--out-form", "hex"]
    r = subprocess.run([cli, "decrypt", "--layout", "openssl", "--in", enc] + args, capture_output=True, env=env)
    check("openssl preset decrypt", r.returncode == 0 and bytes.fromhex(r.stdout.decode()) == message,
          r.stderr.decode())
    r = subprocess.run([cli, "decrypt", "--salted", "--layout", "salt,ct", "--in-form", "raw"] + args,
                       input=blob[8:], capture_output=True, env=env)
    check("salt,ct decrypt", r.returncode == 0 and bytes.fromhex(r.stdout.decode()) == message,
          r.stderr.decode())
    r = subprocess.run([cli, "encrypt", "--layout", "openssl", "--in", path, "--out", enc, "--out-form", "raw",
                        "--cipher", "aes-256-cbc", "--pass", "env:LAYOUT_PASS", "--pbkdf2"],
                       capture_output=True, env=env)
    o = subprocess.run(["openssl", "enc", "-d", "-aes-256-cbc", "-pbkdf2", "-pass", "env:LAYOUT_PASS", "-in", enc],
                       capture_output=True, env=env)
    check("openssl preset encrypt", r.returncode == 0 and o.stdout == message, r.stderr.decode())


def raw_to_standard_output(cli):
    # A blob that holds its tag goes to standard output raw: no tag follows it there.
    key, message = rand(32), rand(100)
    r = run(cli, ["encrypt", "--cipher", "aes-256-gcm", "--key", key.hex(), "--layout", "go", "--out", "-",
                  "--out-form", "raw", "--in-form", "hex", "--data", message.hex()])
    try:
        opened = AESGCM(key).decrypt(r.stdout[:12], r.stdout[12:], None)
    except Exception as e:  # the library refuses the blob
        opened = repr(e)
    check("go layout raw to standard output", r.returncode == 0 and opened == message, r.stderr.decode())


def refusals(cli):
    key = "00" * 31 + "01"
    rows = [
        (["decrypt", "--cipher", "aes-256-gcm", "--layout", "go", "--data", "00" * 27], 3, "too short"),
        (["decrypt", "--cipher", "aes-256-gcm", "--layout", "go", "--data", "00" * 10], 3, "ends in its IV"),
        (["decrypt", "--cipher", "aes-256-gcm", "--layout", "go", "--iv", "00" * 12, "--data", "00"], 2, "--iv"),
        (["decrypt", "--cipher", "aes-256-gcm", "--layout", "java", "--iv", "00" * 12, "--tag", "00" * 16,
          "--data", "00"], 2, "--tag"),
        (["encrypt", "--cipher", "aes-256-gcm", "--layout", "go", "--tag-out", "/dev/null", "--data", "x"], 2,
         "--tag-out"),
        (["encrypt", "--cipher", "aes-256-cbc", "--layout", "go", "--data", "x"], 2, "AEAD"),
        (["encrypt", "--cipher", "aes-256-cbc", "--layout", "ct,iv", "--data", "x"], 2, "before ct"),
        (["encrypt", "--cipher", "aes-256-gcm", "--layout", "iv,ct,ct", "--data", "x"], 2, "twice"),
        (["encrypt", "--cipher", "aes-256-gcm", "--layout", "iv,tag", "--data", "x"], 2, "no ct"),
        (["encrypt", "--cipher", "aes-256-gcm", "--layout", "go", "--iv", "00" * 16, "--data", "x"], 3, "12-byte"),
        (["encrypt", "--cipher", "aes-256-gcm", "--layout", "go", "--iv-len", "0", "--data", "x"], 2, "--iv-len"),
        (["encrypt", "--cipher", "aes-256-gcm", "--iv-len", "16", "--iv", "00" * 12, "--data", "x"], 2, "--iv-len"),
    ]
    for args, code, words in rows:
        args = args[:3] + ["--key", key] + args[3:]
        r = run(cli, args)
        check(" ".join(args), r.returncode == code and words in r.stderr.decode() and r.stdout == b"",
              f"{r.returncode} {r.stderr.decode()}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    cli = parser.parse_args().cli
    with tempfile.TemporaryDirectory() as tmp:
        layout_rows(cli, tmp)
        openssl_rows(cli, tmp)
    raw_to_standard_output(cli)
    refusals(cli)
    for failure in failures:
        print("FAIL", failure)
    print(f"seed {SEED}: {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
