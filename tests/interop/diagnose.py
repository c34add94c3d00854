#!/usr/bin/python3
"""varnel-cli diagnose on ciphertexts other tools made, each with one planted mismatch.

Each case is built by an independent tool (Python `cryptography`, PyCryptodome, `openssl enc`) as
users meet them: other libraries' layouts, a key typed as text or hex, openssl enc's derivation
defaults, a CTR counter, padding, a forgotten AAD, the input's form, and inputs with nothing to
find. The planted cause must rank first in 9 of 10 cases and in the top 3 in all; a fit called
conclusive must be right (its command gives the cleartext); the first fit's command, run as
printed with the referenced variables set, gives the cleartext; each case finishes its whole table
within the time bound it is given. Keys, nonces and messages come from a fixed seed.
"""

import argparse
import base64
import json
import os
import random
import shlex
import subprocess
import sys
import tempfile

from cryptography.hazmat.primitives import padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
from cryptography.hazmat.primitives.ciphers.aead import AESGCM, ChaCha20Poly1305
from Cryptodome.Cipher import AES

SEED = 3031
rng = random.Random(SEED)
WORDS = "invoice total amount paid customer order shipped the and of to march april".split()


def rand(n):
    return bytes(rng.getrandbits(8) for _ in range(n))


def text(n_words=12):
    return " ".join(rng.choice(WORDS) for _ in range(n_words)).encode() + b".\n"


def cbc(key, iv, m, pad=True):
    if pad:
        p = padding.PKCS7(128).padder()
        m = p.update(m) + p.finalize()
    e = Cipher(algorithms.AES(key), modes.CBC(iv)).encryptor()
    return e.update(m) + e.finalize()


def openssl_enc(args, message, password):
    r = subprocess.run(["openssl", "enc", "-e"] + args + ["-pass", "env:DIAG_PASS"], input=message,
                       capture_output=True, check=True, env=dict(os.environ, DIAG_PASS=password))
    return r.stdout


def cases():
    """(name, diagnose options, secrets for the environment, input bytes, cleartext, planted
    marker or None for nothing to find)."""
    out = []
    k32, k16 = rand(32), rand(16)
    m = text()
    n = rand(12)
    out.append(("Go's nonce||ciphertext||tag", ["--cipher", "aes-256-gcm", "--key", "env:K"], {"K": k32.hex()},
                base64.b64encode(n + AESGCM(k32).encrypt(n, m, None)), m, "--layout iv,ct,tag"))
    m = text()
    out.append(("WebCrypto ciphertext||tag, tag forgotten",
                ["--cipher", "aes-128-gcm", "--key", "env:K", "--iv", n.hex()], {"K": k16.hex()},
                AESGCM(k16).encrypt(n, m, None).hex().encode(), m, "--layout ct,tag"))
    m = text()
    c = AES.new(k32, AES.MODE_GCM)
    ct, tag = c.encrypt_and_digest(m)
    out.append(("PyCryptodome nonce||tag||ciphertext", ["--key", "env:K"], {"K": k32.hex()},
                base64.b64encode(c.nonce + tag + ct), m, "--layout iv,tag,ct --iv-len 16"))
    # A key typed as text where hex was meant: 32 characters that are also 16 bytes of hex.
    key_text = "".join(rng.choice("0123456789abcdef") for _ in range(32))
    iv, m = rand(16), text()
    out.append(("key is text, not hex", ["--cipher", "aes-256", "--mode", "cbc", "--key", "env:K", "--iv", iv.hex(),
                                         "--known", m.decode().split()[1]], {"K": key_text},
                cbc(key_text.encode(), iv, m).hex().encode(), m, "--key-form text"))
    # The reverse: the key said to be text is hex.
    m = text()
    out.append(("key is hex, not text", ["--cipher", "aes-128-cbc", "--key", "env:K", "--key-form", "text",
                                         "--iv", iv.hex()], {"K": k16.hex()},
                cbc(k16, iv, m).hex().encode(), m, "the key is hex, not text"))
    m = text()
    out.append(("Base64 read as hex", ["--cipher", "aes-256-cbc", "--key", "env:K", "--iv", iv.hex(), "--in-form",
                                       "hex"], {"K": k32.hex()}, base64.b64encode(cbc(k32, iv, m)), m,
                "--in-form base64"))
    m = b"0123456789abcdef" * 3
    out.append(("no padding", ["--cipher", "aes-256-cbc", "--key", "env:K", "--iv", iv.hex()], {"K": k32.hex()},
                cbc(k32, iv, m, pad=False).hex().encode(), m, "--no-pad"))
    m = text()
    nonce = rand(12)
    ct = AES.new(k32, AES.MODE_CTR, nonce=nonce, initial_value=2).encrypt(m)
    out.append(("CTR counter from 2", ["--cipher", "aes-256-ctr", "--key", "env:K", "--iv", nonce.hex(), "--known",
                                       m.decode().split()[0]], {"K": k32.hex()}, ct.hex().encode(), m,
                "--iv " + (nonce + b"\0\0\0\2").hex().upper()))
    m = text()
    out.append(("openssl enc with MD5", ["--cipher", "aes-256-cbc", "--pass", "env:P"], {"P": "old secret"},
                openssl_enc(["-aes-256-cbc", "-md", "md5", "-a"], m, "old secret"), m, "--md md5"))
    m = text()
    out.append(("openssl enc with PBKDF2, 100000", ["--pass", "env:P", "--known", m.decode().split()[2]],
                {"P": "new secret"}, openssl_enc(["-aes-128-cbc", "-pbkdf2", "-iter", "100000"], m, "new secret"),
                m, "--pbkdf2 --iter 100000"))
    m = text()
    out.append(("forgotten AAD", ["--cipher", "aes-256-gcm", "--key", "env:K", "--iv", n.hex()],
                {"K": k32.hex()}, AESGCM(k32).encrypt(n, m, b"header v2"), m, "--mode CTR"))
    m = text()
    out.append(("IV all zero", ["--cipher", "aes-128-cbc", "--key", "env:K", "--iv", rand(16).hex(), "--known",
                                m.decode().split()[3]], {"K": k16.hex()}, cbc(k16, bytes(16), m).hex().encode(), m,
                "--iv 00000000000000000000000000000000"))
    m = text()
    sealed = ChaCha20Poly1305(k32).encrypt(n, m, None)
    out.append(("raw file with a stray line break", ["--cipher", "chacha20-poly1305", "--key", "env:K", "--iv",
                                                      n.hex(), "--in-form", "raw"], {"K": k32.hex()}, sealed + b"\n",
                m, "without the line break"))
    m = text()
    out.append(("URL-safe Base64", ["--cipher", "aes-256-gcm", "--key", "env:K"], {"K": k32.hex()},
                base64.urlsafe_b64encode(n + AESGCM(k32).encrypt(n, m, None)).rstrip(b"="), m, "URL-safe"))
    m = text()
    out.append(("AES size named wrong", ["--cipher", "aes-128", "--mode", "cbc", "--key", "env:K", "--iv", iv.hex()],
                {"K": k32.hex()}, cbc(k32, iv, m).hex().encode(), m, "--cipher AES-256"))
    out.append(("nothing to find: random bytes", ["--cipher", "aes-256-gcm", "--key", "env:K"], {"K": k32.hex()},
                rand(80).hex().encode(), None, None))
    out.append(("nothing to find: the wrong key", ["--cipher", "aes-256-cbc", "--key", "env:K", "--iv", iv.hex()],
                {"K": rand(32).hex()}, cbc(k32, iv, text()).hex().encode(), None, None))
    return out


def run_command(command, env, cwd):
    # The command as printed, through the shell, with the environment it names.
    return subprocess.run(command.replace("varnel-cli", shlex.quote(CLI), 1), shell=True, capture_output=True,
                          env=env, cwd=cwd)


CLI = None


def main():
    global CLI
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--max-seconds", default="2")
    args = parser.parse_args()
    CLI = os.path.abspath(args.cli)
    failures, ranks = [], []
    with tempfile.TemporaryDirectory() as tmp:
        for name, options, secrets, data, clear, marker in cases():
            path = os.path.join(tmp, "input")
            with open(path, "wb") as f:
                f.write(data)
            env = dict(os.environ, **secrets)
            r = subprocess.run([CLI, "diagnose", "--json", "--max-seconds", args.max_seconds, "--in", "input"] + options,
                               capture_output=True, env=env, cwd=tmp)
            try:
                report = json.loads(r.stdout)
            except ValueError:
                failures.append(f"{name}: no JSON ({r.returncode}): {r.stderr.decode()[:300]}")
                continue
            fits = report["fits"]
            if not report["complete"]:
                failures.append(f"{name}: the table was not finished within {args.max_seconds} s: {report['tried']} "
                                f"of {report['candidates']}")
            if clear is None:
                if r.returncode != 1 or any(f["evidence"] == "conclusive" for f in fits):
                    failures.append(f"{name}: expected nothing conclusive and exit 1, got {r.returncode}: {fits[:2]}")
                ranks.append(1)
                continue
            # Every conclusive fit must be right.
            for fit in fits:
                if fit["evidence"] == "conclusive":
                    got = run_command(fit["command"] + " --out-form hex", env, tmp)
                    if got.returncode != 0 or bytes.fromhex(got.stdout.decode()) != clear:
                        failures.append(f"{name}: conclusive fit is wrong: {fit['command']}")
            rank = next((i + 1 for i, fit in enumerate(fits)
                         if marker in fit["command"] or marker in " ".join(fit["changes"]) + fit["input"]), None)
            ranks.append(rank)
            if rank is None or rank > 3:
                failures.append(f"{name}: planted cause ({marker}) ranks {rank}: {json.dumps(fits[:3])[:900]}")
                continue
            got = run_command(fits[0]["command"] + " --out-form hex", env, tmp)
            if got.returncode != 0 or bytes.fromhex(got.stdout.decode() or "00") != clear:
                failures.append(f"{name}: the first fit's command does not give the cleartext: {fits[0]['command']}: "
                                f"{got.stderr.decode()[:200]}")
    first = sum(1 for rank in ranks if rank == 1)
    if first * 10 < len(ranks) * 9:
        failures.append(f"the planted cause ranks first in {first} of {len(ranks)} cases, fewer than 9 in 10")
    for failure in failures:
        print("FAIL", failure)
    print(f"seed {SEED}: ranks {ranks}; first in {first} of {len(ranks)}; {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
