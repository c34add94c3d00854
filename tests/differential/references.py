"""What independent implementations give for every cell, MAC and derivation of varnel-cli.

Each reference comes from outside this project: PyCryptodome and Python `cryptography` (Debian's
python3-pycryptodome and python3-cryptography), Python's hashlib and hmac, and OpenSSL's own command
line (`openssl enc`, `mac`, `kdf`, `dgst`) where neither library has the cipher or mode. Where no
library has an algorithm, it is written here from its standard and checked against the standard's
published example when this module is loaded (IDEA, GCM-SIV, and the GCM and CCM modes that ARIA
needs), so a fault here shows as a self-test failure, not as a difference.
"""

import hashlib
import hmac
import struct
import subprocess

from Cryptodome.Cipher import AES, ARC4, CAST, DES, DES3, Blowfish, ChaCha20_Poly1305
from Cryptodome.Hash import CMAC
from cryptography.hazmat.primitives import keywrap, poly1305
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
from cryptography.hazmat.primitives.ciphers.aead import AESOCB3

LEGACY = ["-provider", "legacy", "-provider", "default"]


class Refused(Exception):
    """The reference refuses the input, as the cell must."""


def openssl(args, data=b""):
    run = subprocess.run(["openssl"] + args, input=data, capture_output=True, check=False)
    if run.returncode != 0:
        raise RuntimeError("openssl " + " ".join(args) + ": " + run.stderr.decode(errors="replace"))
    return run.stdout


def xor(a, b):
    return bytes(x ^ y for x, y in zip(a, b))


def pkcs7(data, block):
    n = block - len(data) % block
    return data + bytes([n]) * n


# ---------------------------------------------------------------------------------------------
# IDEA (Lai and Massey; the 128-bit key schedule and eight and a half rounds), checked below
# against the example of the IDEA paper as the Handbook of Applied Cryptography (table 7.12) gives
# it: key 0001 0002 ... 0008, plaintext 0000 0001 0002 0003, ciphertext 11FB ED2B 0198 6DE5.


def _idea_mul(a, b):
    return ((a or 0x10000) * (b or 0x10000) % 0x10001) & 0xFFFF


def _idea_inverse(x):
    return x if x <= 1 else pow(x, 0x10001 - 2, 0x10001) & 0xFFFF


def _idea_keys(key):
    k = int.from_bytes(key, "big")
    z = []
    while len(z) < 52:
        z.extend((k >> (112 - 16 * j)) & 0xFFFF for j in range(8))
        k = ((k << 25) | (k >> 103)) & ((1 << 128) - 1)
    return z[:52]


def _idea_decryption_keys(z):
    neg = lambda x: -x & 0xFFFF
    d = [0] * 52
    d[0:4] = [_idea_inverse(z[48]), neg(z[49]), neg(z[50]), _idea_inverse(z[51])]
    for r in range(1, 8):
        base = 48 - 6 * r
        d[6 * r - 2 : 6 * r] = [z[base + 4], z[base + 5]]
        d[6 * r : 6 * r + 4] = [_idea_inverse(z[base]), neg(z[base + 2]), neg(z[base + 1]), _idea_inverse(z[base + 3])]
    d[46:48] = [z[4], z[5]]
    d[48:52] = [_idea_inverse(z[0]), neg(z[1]), neg(z[2]), _idea_inverse(z[3])]
    return d


def _idea_block(block, z):
    x1, x2, x3, x4 = struct.unpack(">4H", block)
    for r in range(8):
        k = z[6 * r : 6 * r + 6]
        x1, x2, x3, x4 = _idea_mul(x1, k[0]), (x2 + k[1]) & 0xFFFF, (x3 + k[2]) & 0xFFFF, _idea_mul(x4, k[3])
        t0 = _idea_mul(k[4], x1 ^ x3)
        t1 = _idea_mul(k[5], (t0 + (x2 ^ x4)) & 0xFFFF)
        t2 = (t0 + t1) & 0xFFFF
        x1, x4, x2, x3 = x1 ^ t1, x4 ^ t2, x3 ^ t1, x2 ^ t2
    return struct.pack(">4H", _idea_mul(x1, z[48]), (x3 + z[49]) & 0xFFFF, (x2 + z[50]) & 0xFFFF, _idea_mul(x4, z[51]))


class Idea:
    """IDEA's block function with the modes the catalogue offers for it (SP 800-38A's ECB, CBC,
    64-bit CFB and OFB)."""

    block = 8

    def __init__(self, key):
        self.z = _idea_keys(key)
        self.d = _idea_decryption_keys(self.z)

    def encrypt_block(self, b):
        return _idea_block(b, self.z)

    def decrypt_block(self, b):
        return _idea_block(b, self.d)

    def run(self, mode, iv, data, encrypt):
        out = bytearray()
        prev = iv
        for at in range(0, len(data), 8):
            piece = data[at : at + 8]
            if mode == "ECB":
                out += self.encrypt_block(piece) if encrypt else self.decrypt_block(piece)
            elif mode == "CBC":
                if encrypt:
                    prev = self.encrypt_block(xor(piece, prev))
                    out += prev
                else:
                    out += xor(self.decrypt_block(piece), prev)
                    prev = piece
            elif mode == "CFB":
                stream = self.encrypt_block(prev)
                result = xor(piece, stream)
                out += result
                prev = result if encrypt else piece
            else:  # OFB
                prev = self.encrypt_block(prev)
                out += xor(piece, prev)
        return bytes(out)


assert Idea(bytes.fromhex("00010002000300040005000600070008")).encrypt_block(
    bytes.fromhex("0000000100020003")
) == bytes.fromhex("11fbed2b01986de5")
assert Idea(bytes.fromhex("00010002000300040005000600070008")).decrypt_block(
    bytes.fromhex("11fbed2b01986de5")
) == bytes.fromhex("0000000100020003")


# ---------------------------------------------------------------------------------------------
# GCM (NIST SP 800-38D) and CCM (SP 800-38C) over a block function given as a batch call, for
# ARIA, which neither library has; checked below with AES against the GCM paper's test case 2
# and SP 800-38C's example 2.


def _gf_mult(x, y):
    z, v = 0, y
    for i in range(128):
        if (x >> (127 - i)) & 1:
            z ^= v
        v = (v >> 1) ^ (0xE1 << 120) if v & 1 else v >> 1
    return z


def _ghash(h, data):
    y = 0
    for at in range(0, len(data), 16):
        y = _gf_mult(y ^ int.from_bytes(data[at : at + 16], "big"), h)
    return y


def _pad16(data):
    return data + bytes(-len(data) % 16)


def gcm_seal(ecb, nonce, aad, clear, tag_length):
    """ecb(blocks) encrypts a run of 16-byte blocks under the key."""
    h = int.from_bytes(ecb(bytes(16)), "big")
    if len(nonce) == 12:
        j0 = nonce + b"\0\0\0\1"
    else:
        j0 = _ghash(h, _pad16(nonce) + bytes(8) + (8 * len(nonce)).to_bytes(8, "big")).to_bytes(16, "big")
    count = (len(clear) + 15) // 16
    base = int.from_bytes(j0[12:], "big")
    blocks = j0 + b"".join(j0[:12] + ((base + i) & 0xFFFFFFFF).to_bytes(4, "big") for i in range(1, count + 1))
    stream = ecb(blocks)
    sealed = xor(clear, stream[16:])
    s = _ghash(h, _pad16(aad) + _pad16(sealed) + (8 * len(aad)).to_bytes(8, "big") + (8 * len(sealed)).to_bytes(8, "big"))
    return sealed, xor(stream[:16], s.to_bytes(16, "big"))[:tag_length]


def ccm_seal(ecb, cbc_mac, nonce, aad, clear, tag_length):
    """cbc_mac(blocks) gives the last block of their CBC encryption from a zero IV."""
    q = 15 - len(nonce)
    flags = (64 if aad else 0) + 8 * ((tag_length - 2) // 2) + (q - 1)
    b0 = bytes([flags]) + nonce + len(clear).to_bytes(q, "big")
    if not aad:
        encoded = b""
    elif len(aad) < 0xFF00:
        encoded = len(aad).to_bytes(2, "big") + aad
    elif len(aad) < 1 << 32:
        encoded = b"\xff\xfe" + len(aad).to_bytes(4, "big") + aad
    else:
        encoded = b"\xff\xff" + len(aad).to_bytes(8, "big") + aad
    t = cbc_mac(b0 + _pad16(encoded) + _pad16(clear))
    count = (len(clear) + 15) // 16
    counters = b"".join(bytes([q - 1]) + nonce + i.to_bytes(q, "big") for i in range(count + 1))
    stream = ecb(counters)
    return xor(clear, stream[16:]), xor(t, stream[:16])[:tag_length]


def _aes_ecb(key):
    return lambda blocks: AES.new(key, AES.MODE_ECB).encrypt(blocks)


def _aes_cbc_mac(key):
    return lambda blocks: AES.new(key, AES.MODE_CBC, iv=bytes(16)).encrypt(blocks)[-16:]


# The GCM paper's test case 2 (AES-128, zero key, zero IV, one zero block).
assert gcm_seal(_aes_ecb(bytes(16)), bytes(12), b"", bytes(16), 16) == (
    bytes.fromhex("0388dace60b6a392f328c2b971b2fe78"),
    bytes.fromhex("ab6e47d42cec13bdf53a67b21257bddf"),
)
# SP 800-38C example 2.
assert ccm_seal(
    _aes_ecb(bytes.fromhex("404142434445464748494a4b4c4d4e4f")),
    _aes_cbc_mac(bytes.fromhex("404142434445464748494a4b4c4d4e4f")),
    bytes.fromhex("1011121314151617"),
    bytes.fromhex("000102030405060708090a0b0c0d0e0f"),
    bytes.fromhex("202122232425262728292a2b2c2d2e2f"),
    6,
) == (bytes.fromhex("d2a1f0e051ea5f62081a7792073d593d"), bytes.fromhex("1fc64fbfaccd"))


# ---------------------------------------------------------------------------------------------
# AES-GCM-SIV (RFC 8452), which neither library has in the versions Debian 12 ships, on
# PyCryptodome's AES; checked below against RFC 8452 appendix C.1's example with 1 byte of AAD.


def _polyval(h, data):
    # RFC 8452 appendix A: POLYVAL(H, X) = ByteReverse(GHASH(mulX_GHASH(ByteReverse(H)), ByteReverse(X_i)...)).
    rev = lambda b: int.from_bytes(b[::-1], "big")
    hr = rev(h)
    hx = (hr >> 1) ^ (0xE1 << 120) if hr & 1 else hr >> 1
    y = 0
    for at in range(0, len(data), 16):
        y = _gf_mult(y ^ rev(data[at : at + 16]), hx)
    return y.to_bytes(16, "big")[::-1]


def gcm_siv_seal(key, nonce, aad, clear):
    ecb = AES.new(key, AES.MODE_ECB)
    halves = [ecb.encrypt(i.to_bytes(4, "little") + nonce)[:8] for i in range(2 + len(key) // 8)]
    auth_key, enc_key = halves[0] + halves[1], b"".join(halves[2:])
    lengths = (8 * len(aad)).to_bytes(8, "little") + (8 * len(clear)).to_bytes(8, "little")
    s = bytearray(_polyval(auth_key, _pad16(aad) + _pad16(clear) + lengths))
    for i in range(12):
        s[i] ^= nonce[i]
    s[15] &= 0x7F
    enc = AES.new(enc_key, AES.MODE_ECB)
    tag = enc.encrypt(bytes(s))
    counter = bytearray(tag)
    counter[15] |= 0x80
    first = int.from_bytes(counter[:4], "little")
    blocks = b"".join(((first + i) & 0xFFFFFFFF).to_bytes(4, "little") + counter[4:] for i in range((len(clear) + 15) // 16))
    return xor(clear, enc.encrypt(blocks)), tag


assert gcm_siv_seal(
    bytes.fromhex("01000000000000000000000000000000"),
    bytes.fromhex("030000000000000000000000"),
    bytes.fromhex("01"),
    bytes.fromhex("020000000000000000000000"),
) == (bytes.fromhex("296c7889fd99f41917f44620"), bytes.fromhex("08299c5102745aaa3a0c469fad9e075a"))


# ---------------------------------------------------------------------------------------------
# The Triple-DES key wrap of RFC 3217 §3, on PyCryptodome's Triple-DES in CBC mode. Its IV is
# random, so only unwrapping can be compared: each side unwraps what the other wrapped.

_RFC3217_IV = bytes.fromhex("4adda22c79e82105")


def xaes_seal(key, nonce, aad, clear):
    """XAES-256-GCM (C2SP): AES-256-GCM under CMAC(K, 00 01 'X' 00 || N[:12]) ||
    CMAC(K, 00 02 'X' 00 || N[:12]), with the nonce's last 12 bytes; PyCryptodome's CMAC and GCM."""
    derived = b"".join(
        CMAC.new(key, msg=bytes([0, i, 0x58, 0]) + nonce[:12], ciphermod=AES).digest() for i in (1, 2)
    )
    c = AES.new(derived, AES.MODE_GCM, nonce=nonce[12:])
    c.update(aad)
    return c.encrypt_and_digest(clear)


# XAES-256-GCM's second published vector (an AAD, and L's top bit 1).
assert xaes_seal(bytes([3]) * 32, b"ABCDEFGHIJKLMNOPQRSTUVWX", b"c2sp.org/XAES-256-GCM", b"XAES-256-GCM") == (
    bytes.fromhex("986ec1832593df5443a17943"),
    bytes.fromhex("7fd083bf3fdb41abd740a21f71eb769d"),
)


def des3_wrap(key, clear, iv):
    icv = hashlib.sha1(clear).digest()[:8]
    temp1 = DES3.new(key, DES3.MODE_CBC, iv=iv).encrypt(clear + icv)
    return DES3.new(key, DES3.MODE_CBC, iv=_RFC3217_IV).encrypt((iv + temp1)[::-1])


def des3_unwrap(key, wrapped):
    if len(wrapped) < 24 or len(wrapped) % 8:
        raise Refused()
    temp2 = DES3.new(key, DES3.MODE_CBC, iv=_RFC3217_IV).decrypt(wrapped)[::-1]
    cekicv = DES3.new(key, DES3.MODE_CBC, iv=temp2[:8]).decrypt(temp2[8:])
    if hashlib.sha1(cekicv[:-8]).digest()[:8] != cekicv[-8:]:
        raise Refused()
    return cekicv[:-8]


# ---------------------------------------------------------------------------------------------
# The cells. Each reference seals (key, iv, aad strings, clear, tag length, padding) into
# (ciphertext, tag), raising Refused where the cell must refuse.

_OPENSSL_BLOCK = {"AES": "aes", "ARIA": "aria", "Camellia": "camellia", "DES": "des", "3 Keys Triple-DES": "des-ede3"}
_PYCRYPTODOME = {"AES": AES, "Blowfish": Blowfish, "Cast5": CAST, "DES": DES, "3 Keys Triple-DES": DES3, "2 Keys Triple-DES": DES3}
_CRYPTOGRAPHY = {"Camellia": algorithms.Camellia, "SM4": algorithms.SM4, "Seed": algorithms.SEED}


def _family(cipher):
    return cipher.split("-")[0] if cipher.split("-")[0] in ("AES", "ARIA", "Camellia") else cipher


def _openssl_name(cell):
    """openssl enc's name of a cell: aria-128-cfb1, des-ede3-cfb1, camellia-256-cfb8, desx-cbc."""
    cipher, mode = cell["cipher"], cell["mode"]
    family = _family(cipher)
    if family == "DESX":
        return "desx-cbc"
    size = "-" + cipher.split("-")[1] if family in ("AES", "ARIA", "Camellia") else ""
    mode = {"CFB": "cfb", "CFB1": "cfb1", "CFB8": "cfb8", "OFB": "ofb", "CTR": "ctr", "CBC": "cbc", "ECB": "ecb"}[mode]
    return _OPENSSL_BLOCK[family] + size + "-" + mode


def _openssl_enc(cell, key, iv, data, pad, encrypt):
    args = ["enc", "-e" if encrypt else "-d", "-" + _openssl_name(cell), "-K", key.hex(), "-nosalt"]
    if cell["iv"]:
        args += ["-iv", iv.hex()]
    if not pad:
        args.append("-nopad")
    if _family(cell["cipher"]) in ("DES", "DESX"):
        args += LEGACY
    return openssl(args, data)


def _aria_ecb(cell, key):
    name = "aria-" + cell["cipher"].split("-")[1]
    return lambda blocks: openssl(["enc", "-e", "-" + name + "-ecb", "-K", key.hex(), "-nosalt", "-nopad"], blocks)


def _aria_cbc_mac(cell, key):
    name = "aria-" + cell["cipher"].split("-")[1]
    return lambda blocks: openssl(
        ["enc", "-e", "-" + name + "-cbc", "-K", key.hex(), "-iv", "00" * 16, "-nosalt", "-nopad"], blocks
    )[-16:]


def _library_mode(cell, key, iv, encrypt):
    """A cipher object of PyCryptodome or cryptography for a plain cell, or None."""
    family, mode = _family(cell["cipher"]), cell["mode"]
    block = cell["block"] if cell["block"] > 1 else (8 if family in ("Blowfish", "Cast5", "DES", "3 Keys Triple-DES", "2 Keys Triple-DES") else 16)
    if family in _PYCRYPTODOME and mode in ("ECB", "CBC", "CFB", "CFB8", "OFB", "CTR"):
        module = _PYCRYPTODOME[family]
        if mode == "ECB":
            c = module.new(key, module.MODE_ECB)
        elif mode == "CBC":
            c = module.new(key, module.MODE_CBC, iv=iv)
        elif mode in ("CFB", "CFB8"):
            c = module.new(key, module.MODE_CFB, iv=iv, segment_size=8 if mode == "CFB8" else 8 * block)
        elif mode == "OFB":
            c = module.new(key, module.MODE_OFB, iv=iv)
        else:
            c = module.new(key, module.MODE_CTR, nonce=b"", initial_value=iv)
        return c.encrypt if encrypt else c.decrypt
    if family in _CRYPTOGRAPHY and mode in ("ECB", "CBC", "CFB", "OFB", "CTR"):
        m = {"ECB": lambda: modes.ECB(), "CBC": lambda: modes.CBC(iv), "CFB": lambda: modes.CFB(iv), "OFB": lambda: modes.OFB(iv), "CTR": lambda: modes.CTR(iv)}[mode]()
        c = Cipher(_CRYPTOGRAPHY[family](key), m)
        run = c.encryptor() if encrypt else c.decryptor()
        return lambda data: run.update(data) + run.finalize()
    if family == "ChaCha20" and mode == "-":
        run = Cipher(algorithms.ChaCha20(key, iv), None).encryptor()
        return lambda data: run.update(data) + run.finalize()
    return None


def plain(cell, key, iv, clear, pad):
    """A cell that is not AEAD and no key wrap: its ciphertext."""
    family, mode = _family(cell["cipher"]), cell["mode"]
    padded = mode in ("ECB", "CBC")
    block = cell["block"]
    if padded and not pad and len(clear) % block:
        raise Refused()
    data = pkcs7(clear, block) if padded and pad else clear
    if family == "IDEA":
        return Idea(key).run(mode, iv, data, True)
    if family == "RC4":
        return ARC4.new(key).encrypt(clear)
    if mode == "XTS":
        if len(clear) < 16 or key[: len(key) // 2] == key[len(key) // 2 :]:
            raise Refused()
        run = Cipher(algorithms.AES(key), modes.XTS(iv)).encryptor()
        return run.update(clear) + run.finalize()
    seal = _library_mode(cell, key, iv, True)
    if seal is not None:
        return seal(data)
    return _openssl_enc(cell, key, iv, clear, pad, True)


def wrap(cell, key, clear):
    """A key-wrap cell: its wrapped key (Triple-DES wraps under a random IV: see des3_wrap)."""
    if cell["mode"] == "Wrap Pad":
        if not clear:
            raise Refused()
        return keywrap.aes_key_wrap_with_padding(key, clear)
    if cell["cipher"].startswith("AES"):
        if len(clear) < 16 or len(clear) % 8:
            raise Refused()
        return keywrap.aes_key_wrap(key, clear)
    if not clear or len(clear) % 8:
        raise Refused()
    return None


def unwrap(cell, key, wrapped):
    if cell["cipher"].startswith("AES"):
        try:
            if cell["mode"] == "Wrap Pad":
                return keywrap.aes_key_unwrap_with_padding(key, wrapped)
            return keywrap.aes_key_unwrap(key, wrapped)
        except Exception as error:
            raise Refused() from error
    return des3_unwrap(key, wrapped)


def aead(cell, key, nonce, aad, clear, tag_length):
    """An AEAD cell: (ciphertext, tag). aad is the list of strings the command line gives."""
    cipher, mode = cell["cipher"], cell["mode"]
    one = b"".join(aad)
    # CCM's length field takes 15 - nonce length bytes (SP 800-38C §A.1).
    if mode == "CCM" and len(clear) >= 1 << (8 * (15 - len(nonce))):
        raise Refused()
    if mode == "SIV":
        c = AES.new(key, AES.MODE_SIV)
        for part in aad:
            c.update(part)
        return c.encrypt_and_digest(clear)
    if mode == "GCM-SIV":
        return gcm_siv_seal(key, nonce, one, clear)
    if cipher == "XAES-256":
        return xaes_seal(key, nonce, one, clear)
    if cipher == "XChaCha20" or mode == "Poly1305":
        c = ChaCha20_Poly1305.new(key=key, nonce=nonce)
        c.update(one)
        return c.encrypt_and_digest(clear)
    if cipher.startswith("ARIA"):
        if mode == "GCM":
            return gcm_seal(_aria_ecb(cell, key), nonce, one, clear, tag_length)
        return ccm_seal(_aria_ecb(cell, key), _aria_cbc_mac(cell, key), nonce, one, clear, tag_length)
    if mode == "OCB" and len(nonce) == 15:
        # PyCryptodome 3.11 gets OCB's 15-byte nonces wrong (it fails the 120-bit nonce vectors of
        # python3-cryptography-vectors); cryptography's OCB takes 12 to 15 bytes and 16-byte tags.
        if tag_length != 16:
            raise ValueError("draw 15-byte OCB nonces with 16-byte tags")
        sealed = AESOCB3(key).encrypt(nonce, clear, one or None)
        return sealed[:-16], sealed[-16:]
    if mode == "GCM":
        c = AES.new(key, AES.MODE_GCM, nonce=nonce, mac_len=tag_length)
    elif mode == "CCM":
        c = AES.new(key, AES.MODE_CCM, nonce=nonce, mac_len=tag_length, msg_len=len(clear), assoc_len=len(one))
    else:
        c = AES.new(key, AES.MODE_OCB, nonce=nonce, mac_len=tag_length)
    c.update(one)
    return c.encrypt_and_digest(clear)


# ---------------------------------------------------------------------------------------------
# Digests, MACs and derivations. Whirlpool is in no Python library here; OpenSSL's command line
# (its legacy provider) gives it.


def digest(name, data):
    if name == "whirlpool":
        return openssl(["dgst", "-whirlpool", "-binary"] + LEGACY, data)
    return hashlib.new(name, data).digest()


def mac(name, key, data):
    """SipHash-2-4 with its 16-byte output, Poly1305, or HMAC with the named digest."""
    if name == "SipHash":
        return bytes.fromhex(openssl(["mac", "-macopt", "hexkey:" + key.hex(), "-macopt", "size:16", "SipHash"], data).decode().strip())
    if name == "Poly1305":
        return poly1305.Poly1305.generate_tag(key, data)
    if name == "whirlpool":
        return bytes.fromhex(openssl(["mac", "-digest", "whirlpool", "-macopt", "hexkey:" + key.hex()] + LEGACY + ["HMAC"], data).decode().strip())
    return hmac.new(key, data, lambda *a: hashlib.new(name, *a)).digest()


def pbkdf2(name, password, salt, iterations, length):
    if name == "whirlpool":
        args = ["kdf", "-keylen", str(length), "-kdfopt", "digest:whirlpool", "-kdfopt", "hexpass:" + password.hex(),
                "-kdfopt", "hexsalt:" + salt.hex(), "-kdfopt", "iter:" + str(iterations), "-binary"]
        return openssl(args + LEGACY + ["PBKDF2"])
    return hashlib.pbkdf2_hmac(name, password, salt, iterations, length)


def pkcs12(name, password, salt, iterations, ident, length):
    """RFC 7292 B.2 with the pass phrase's bytes as the encoded password. OpenSSL's PKCS12KDF; with
    both empty (which it refuses), I is empty and every block is H^c(D), D being v bits of the id."""
    if password or salt:
        args = ["kdf", "-keylen", str(length), "-kdfopt", "digest:" + name, "-kdfopt", "hexpass:" + password.hex(),
                "-kdfopt", "hexsalt:" + salt.hex(), "-kdfopt", "iter:" + str(iterations), "-kdfopt", "id:" + str(ident), "-binary"]
        return openssl(args + (LEGACY if name in ("whirlpool", "ripemd160") else []) + ["PKCS12KDF"])
    v = hashlib.new(name).block_size if name != "whirlpool" else 64
    block = digest(name, bytes([ident]) * v)
    for _ in range(1, iterations):
        block = digest(name, block)
    return (block * (length // len(block) + 1))[:length]


def bytes_to_key(name, password, salt, count, length):
    """OpenSSL's EVP_BytesToKey chain, as long as asked: D_i = H^count(D_{i-1} || pass || salt)."""
    salt8 = (salt + bytes(8))[:8] if salt else b""
    out, block = b"", b""
    while len(out) < length:
        block = digest(name, block + password + salt8)
        for _ in range(1, count):
            block = digest(name, block)
        out += block
    return out[:length]


def scrypt(password, salt, n, r, p, length):
    return hashlib.scrypt(password, salt=salt, n=1 << n, r=r, p=p, maxmem=1 << 30, dklen=length)


def xor_fold(password, length):
    out = bytearray(length)
    for i, b in enumerate(password):
        out[i % length] ^= b
    return bytes(out)


# -- the command line's own MACs, digests and derivations --------------------------------------

from cryptography.hazmat.primitives import hashes  # noqa: E402
from cryptography.hazmat.primitives.ciphers.aead import AESGCM  # noqa: E402
from cryptography.hazmat.primitives.kdf.hkdf import HKDF, HKDFExpand  # noqa: E402
from cryptography.hazmat.primitives.kdf.kbkdf import KBKDFCMAC, KBKDFHMAC, CounterLocation, Mode  # noqa: E402
from cryptography.hazmat.primitives.kdf.x963kdf import X963KDF  # noqa: E402
from Cryptodome.Hash import CMAC  # noqa: E402
from Cryptodome.Hash import cSHAKE128 as _cshake_module  # noqa: E402
import ctypes  # noqa: E402

# CMAC's ciphers by the window's names: PyCryptodome's where it has them, else OpenSSL's CBC name.
CMAC_CIPHERS = {"AES-128": (AES, 16), "AES-192": (AES, 24), "AES-256": (AES, 32), "Blowfish": (Blowfish, 16),
                "Cast5": (CAST, 16), "3 Keys Triple-DES": (DES3, 24), "2 Keys Triple-DES": (DES3, 16), "DES": (DES, 8),
                "ARIA-128": ("aria-128-cbc", 16), "ARIA-192": ("aria-192-cbc", 24), "ARIA-256": ("aria-256-cbc", 32),
                "Camellia-128": ("camellia-128-cbc", 16), "Camellia-192": ("camellia-192-cbc", 24),
                "Camellia-256": ("camellia-256-cbc", 32), "SM4": ("sm4-cbc", 16), "Seed": ("seed-cbc", 16),
                "DESX": ("desx-cbc", 24)}
GMAC_CIPHERS = {"AES-128": 16, "AES-192": 24, "AES-256": 32, "ARIA-128": 16, "ARIA-192": 24, "ARIA-256": 32}
HASHES = {"sha1": hashes.SHA1, "sha224": hashes.SHA224, "sha256": hashes.SHA256, "sha384": hashes.SHA384,
          "sha512": hashes.SHA512, "sha3-256": hashes.SHA3_256, "sha512-256": hashes.SHA512_256}


def _openssl_mac(name, key, data, options):
    args = ["mac", "-macopt", "hexkey:" + key.hex()]
    for option in options:
        args += ["-macopt", option]
    return bytes.fromhex(openssl(args + LEGACY + [name], data).decode().strip())


def cmac(cipher, key, data):
    module, _ = CMAC_CIPHERS[cipher]
    if isinstance(module, str):
        return _openssl_mac("CMAC", key, data, ["cipher:" + module])
    return CMAC.new(key, data, ciphermod=module).digest()


def gmac(cipher, key, nonce, data):
    if cipher.startswith("AES"):
        return AESGCM(key).encrypt(nonce, b"", data)
    return _openssl_mac("GMAC", key, data, ["cipher:" + cipher.lower() + "-gcm", "hexiv:" + nonce.hex()])


def _left_encode(x):
    body = x.to_bytes(max(1, (x.bit_length() + 7) // 8), "big")
    return bytes([len(body)]) + body


def _encode_string(x):
    return _left_encode(8 * len(x)) + x


def _bytepad(x, width):
    padded = _left_encode(width) + x
    return padded + bytes(-len(padded) % width)


def _cshake(capacity, function, custom):
    """cSHAKE (SP 800-185 §3) on PyCryptodome's Keccak core. Its own cSHAKE leaves the function name
    empty, and its encoding of lengths of 256 bits or more is little-endian, so the encoding is
    written here from the standard."""
    m = _cshake_module
    state = m.VoidPointer()
    if m._raw_keccak_lib.keccak_init(state.address_of(), m.c_size_t(capacity // 8), 0x04):
        raise RuntimeError("keccak_init")
    xof = m.cSHAKE_XOF.__new__(m.cSHAKE_XOF)
    xof._state = m.SmartPointer(state.get(), m._raw_keccak_lib.keccak_destroy)
    xof._is_squeezing = False
    xof.update(_bytepad(_encode_string(function) + _encode_string(custom), (1600 - capacity) // 8))
    return xof


def _right_encode(x):
    body = x.to_bytes(max(1, (x.bit_length() + 7) // 8), "big")
    return body + bytes([len(body)])


def kmac(bits, key, data, length, custom):
    """KMAC128/256 of SP 800-185 §4.3: cSHAKE over bytepad(encode_string(K)) || X || right_encode(L)."""
    capacity = 2 * bits
    xof = _cshake(capacity, b"KMAC", custom)
    xof.update(_bytepad(_encode_string(key), (1600 - capacity) // 8) + data + _right_encode(8 * length))
    return xof.read(length)


def keyed_blake2(name, key, data, length):
    return (hashlib.blake2b if name == "BLAKE2b-MAC" else hashlib.blake2s)(data, key=key, digest_size=length).digest()


def siphash(key, data, length, rounds):
    options = ["size:%d" % length] + (["c-rounds:%d" % rounds[0], "d-rounds:%d" % rounds[1]] if rounds else [])
    return _openssl_mac("SIPHASH", key, data, options)


def shake(name, data, length):
    return (hashlib.shake_128 if name == "shake128" else hashlib.shake_256)(data).digest(length)


def hkdf(step, name, ikm, salt, info, length):
    algorithm = HASHES[name]()
    if step == "hkdf":
        return HKDF(algorithm, length, salt or None, info or None).derive(ikm)
    if step == "hkdf-expand":
        return HKDFExpand(algorithm, length, info or None).derive(ikm)
    return hmac.new(salt or bytes(algorithm.digest_size), ikm, lambda *a: hashlib.new(name, *a)).digest()


def x963(name, z, info, length):
    return X963KDF(HASHES[name](), length, info or None).derive(z)


def kbkdf(name, cipher, key, fixed, length):
    """SP 800-108 counter mode, a 32-bit counter before the fixed input data. Python cryptography
    takes empty fixed data for none and builds its own, so that case is the standard's loop here."""
    if not fixed:
        blocks = b""
        for i in range(1, length // 8 + 2):
            counter = i.to_bytes(4, "big")
            if cipher is None:
                blocks += hmac.new(key, counter, lambda *a: hashlib.new(name, *a)).digest()
            else:
                module = AES if cipher.startswith("AES") else DES3
                blocks += CMAC.new(key, counter, ciphermod=module).digest()
        return blocks[:length]
    common = dict(mode=Mode.CounterMode, length=length, rlen=4, llen=None, location=CounterLocation.BeforeFixed,
                  label=None, context=None, fixed=fixed)
    if cipher is None:
        return KBKDFHMAC(HASHES[name](), **common).derive(key)
    return KBKDFCMAC(algorithms.AES if cipher.startswith("AES") else algorithms.TripleDES, **common).derive(key)


def argon2(kind, password, salt, passes, memory_kib, length):
    """libsodium's own Argon2 (crypto_pwhash), which takes one lane, a 16-byte salt and no secret."""
    sodium = ctypes.CDLL("libsodium.so.23")
    if sodium.sodium_init() < 0:
        raise RuntimeError("sodium_init")
    out = ctypes.create_string_buffer(length)
    algorithm = {"argon2i": 1, "argon2id": 2}[kind]
    if sodium.crypto_pwhash(out, ctypes.c_ulonglong(length), password, ctypes.c_ulonglong(len(password)), salt,
                            ctypes.c_ulonglong(passes), ctypes.c_size_t(memory_kib * 1024), ctypes.c_int(algorithm)) != 0:
        raise Refused("libsodium refused")
    return out.raw


# SP 800-185's KMAC samples 2 and 6 check the KMAC written here when the module loads.
assert kmac(128, bytes(range(0x40, 0x60)), bytes(range(4)), 32, b"My Tagged Application").hex() == \
    "3b1fba963cd8b0b59e8c1a6d71888b7143651af8ba0a7070c0979e2811324aa5"
assert kmac(256, bytes(range(0x40, 0x60)), bytes(range(200)), 64, b"My Tagged Application").hex()[:32] == \
    "b58618f71f92e1d56c1b8c55ddd7cd18"
