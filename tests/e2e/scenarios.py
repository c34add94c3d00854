#!/usr/bin/python3
"""The window's end-to-end rows: a table of scenarios, each a few steps on a fresh `varnel`.

Run by run.py, which makes the desktop. Each row gets the program's path from VARNEL_E2E_PROGRAM;
names on the command line choose rows. Results that have a right answer are computed here with
Python's hashlib and cryptography, never with the program's own engine."""

import base64
import hashlib
import os
import shutil
import signal
import sys
import tempfile
import time
import traceback

from cryptography.hazmat.primitives import padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
from cryptography.hazmat.primitives.ciphers.aead import ChaCha20Poly1305

from window import Varnel, until

PROGRAM = os.environ["VARNEL_E2E_PROGRAM"]
ENV = dict(os.environ)

KEY = "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F"
NONCE = "000000000000004A00000000"
CANCEL_WAIT = 5.0

ROWS = []


def row(name, **start):
    def register(steps):
        ROWS.append((name, steps, start))
        return steps
    return register


# --- steps shared by the rows -------------------------------------------------------------------

def button(v, name):
    return v.find(name, "push button")


def set_box(v, name, text, nth=0):
    """Types text over a single-line box's text, as a user does."""
    box = v.find(name, "text", nth=nth)
    v.click(box)
    until(lambda: v.focused(box), what=f"the focus on {name!r}")
    v.key("ctrl+a", "BackSpace")
    if text:
        v.type(text)
    until(lambda: v.text(box) == text, what=f"{name!r} to read {text!r}")
    return box


def choose(v, combo_index, item):
    """Picks an item of the window's nth list (0 cipher, 1 mode, 2 derivation, 3 its digest, 4 MAC
    digest) with the keyboard: Home, then Down to it."""
    combo = v.combos()[combo_index]
    items = v.items(combo)
    v.focus(combo)
    v.key("Home", *(["Down"] * items.index(item)))
    until(lambda: v.combos()[combo_index].name == item, what=f"the list to show {item!r}")


def start_long_derivation(v):
    """Starts a scrypt derivation that takes many seconds (n = 2^16, p = 99) with a click on
    Generate, and waits for its process."""
    set_box(v, "N = 2 ^", "16")
    set_box(v, "p =", "99")
    generate = button(v, "Generate")
    v.click(generate)
    until(v.children, what="the derivation's process")
    return generate


def derivation_gone(v):
    until(lambda: not v.children(), CANCEL_WAIT, "the derivation to stop")


def key_and_iv(v):
    return v.text("Key (hexa)"), v.text("Initialization Vector (hexa)")


def cancelled(v, generate, before):
    """The derivation stopped at once; Key and IV as they were; the button is Generate again and
    the window answers."""
    derivation_gone(v)
    until(lambda: generate.name == "Generate", what="the button to read Generate again")
    assert key_and_iv(v) == before, "the Key and IV boxes changed"
    set_box(v, "Salt", "0011")


def quick_generate(v):
    generate = button(v, "Generate")
    before = key_and_iv(v)
    v.click(generate)
    until(lambda: key_and_iv(v) != before, what="Generate to fill the Key and IV")


def ciphertext_of(v):
    return v.text("Ciphertext")


# --- 1. Cancel answers every way of saying so -------------------------------------------------

def cancel_row(name, act):
    @row(f"cancel by {name}")
    def steps(v):
        before = key_and_iv(v)
        generate = start_long_derivation(v)
        time.sleep(0.6)  # past the double-click interval of the click that started it
        act(v, generate)
        cancelled(v, generate, before)


cancel_row("a mouse click", lambda v, g: v.click(g))
cancel_row("Space", lambda v, g: v.key("space"))
cancel_row("Enter", lambda v, g: v.key("Return"))
cancel_row("Escape", lambda v, g: v.key("Escape"))
cancel_row("the screen reader's Press", lambda v, g: v.press(g))


@row("the Cancel button's accessible name follows its text")
def _(v):
    generate = start_long_derivation(v)
    until(lambda: generate.name.startswith("Cancel"), what="the name Cancel")
    until(lambda: generate.name == "Cancel (1 s)", what="the name Cancel (1 s)")
    v.key("Escape")
    derivation_gone(v)


@row("a double click on Generate does not cancel its own derivation; a later click does")
def _(v):
    set_box(v, "N = 2 ^", "16")
    set_box(v, "p =", "99")
    before = key_and_iv(v)
    generate = button(v, "Generate")
    v.click(generate, count=2)
    until(v.children, what="the derivation's process")
    time.sleep(0.8)
    assert v.children(), "the double click cancelled the derivation"
    v.click(generate)
    cancelled(v, generate, before)


# --- 2 and 3. Nothing else acts while the window is busy; closing cancels, then closes ---------

@row("while busy, the screen reader's Press on Encrypt, Clear and Generate does nothing else")
def _(v):
    quick_generate(v)
    before = key_and_iv(v)
    generate = start_long_derivation(v)
    v.press(button(v, "Encrypt"))
    v.press(button(v, "Clear"))
    time.sleep(0.5)
    assert len(v.children()) == 1, "a second derivation started"
    assert ciphertext_of(v) == "", "Encrypt ran while the window was busy"
    assert v.text("Cleartext") == "Test message", "Clear ran while the window was busy"
    v.press(generate)
    cancelled(v, generate, before)
    assert ciphertext_of(v) == "" and v.text("Cleartext") == "Test message", "a held-off command ran later"


@row("while busy, clicks and keys on other controls do nothing, now or later")
def _(v):
    quick_generate(v)
    before = key_and_iv(v)
    generate = start_long_derivation(v)
    v.click(button(v, "Encrypt"))
    v.click(button(v, "Clear"))
    v.click(v.box("Cleartext"))
    v.type("xyz")
    v.key("Escape")
    cancelled(v, generate, before)
    time.sleep(0.3)
    assert ciphertext_of(v) == "" and v.text("Cleartext") == "Test message", "input reached a command"


def closing_row(name, act):
    @row(f"{name} during a derivation cancels it, then closes the window")
    def steps(v):
        start_long_derivation(v)
        time.sleep(0.6)
        act(v)
        assert v.wait_end(CANCEL_WAIT) == 0, "the window did not end by itself"
        derivation_gone(v)


closing_row("the close button", lambda v: v.close_window())
closing_row("Alt+F4", lambda v: v.key("alt+F4"))


def close_from_system_menu(v):
    # Its first entry is Close.
    v.key("alt+space")
    time.sleep(0.3)
    v.key("Down", "Return")


closing_row("the system menu's Close", close_from_system_menu)


def ended_by_signal_row(number):
    @row(f"{signal.Signals(number).name} to varnel takes its derivation with it")
    def steps(v):
        start_long_derivation(v)
        children = v.children()
        v.signal(number)
        v.wait_end()
        until(lambda: not any(os.path.exists(f"/proc/{pid}") for pid in children), CANCEL_WAIT,
              "the derivation to end with the window")


for _number in (signal.SIGTERM, signal.SIGHUP, signal.SIGKILL):
    ended_by_signal_row(_number)


# --- 4. A command changes nothing until it knows it will succeed --------------------------------

def too_long_row(name, size, form, hint):
    @row(f"Encrypt of {name} changes nothing and says why")
    def steps(v):
        set_box(v, "Key (hexa)", KEY)
        set_box(v, "Initialization Vector (hexa)", NONCE)
        ciphertext = v.box("Ciphertext")
        v.click(ciphertext)
        v.type("C0FFEE")
        if form == "Base 64":
            v.click(v.find("Base 64", "radio button", nth=1))
        v.paste(v.box("Cleartext"), b"a" * size)
        until(lambda: v.counter(0) == str(size), what="the paste")
        v.click(button(v, "Encrypt"))
        text = v.wait_balloon()
        assert hint in text, f"the balloon says {text!r}"
        assert v.text(ciphertext) == "C0FFEE", "the ciphertext box changed"
        assert v.text("Tag (hexa)") == "", "the tag box changed"


too_long_row("33,000 bytes in Hexa", 33000, "Hexa", "Base 64")
too_long_row("65,534 bytes in Base 64", 65534, "Base 64", "shorter")


# --- 5. Bytes as given -------------------------------------------------------------------------

@row("a pasted byte-order mark stays: counter and digest of the bytes copied")
def _(v):
    data = b"\xef\xbb\xbfhi\n"
    v.paste(v.box("Cleartext"), data)
    until(lambda: v.find("Cleartext", "label") and v.counter(0) == "6", what="the counter to read 6")
    v.click(button(v, "Authenticate"))
    until(lambda: ciphertext_of(v) == hashlib.sha3_256(data).hexdigest().upper(), what="the digest")


@row("Authenticate, then Verify answers in a message box")
def _(v):
    data = "Grüße\r\n".encode()
    v.paste(v.box("Cleartext"), data)
    v.click(button(v, "Authenticate"))
    until(lambda: ciphertext_of(v) == hashlib.sha3_256(data).hexdigest().upper(), what="the digest")
    v.click(button(v, "Verify"))
    text = until(v.message_box, what="the message box")
    assert "HMAC matches data" in text, text
    v.key("Return")
    until(lambda: v.message_box() is None, what="the message box to close")


@row("a paste that is not UTF-8 is refused whole with the balloon")
def _(v):
    v.paste(v.box("Cleartext"), b"ab\xff\xfecd")
    v.wait_balloon()
    assert v.text("Cleartext") == "Test message", f"the box holds {v.text('Cleartext')!r}"


# --- 6. The accessible text is the box's text --------------------------------------------------

@row("a long line has no line breaks for a screen reader")
def _(v):
    v.paste(v.box("Cleartext"), b"A" * 65000)
    until(lambda: v.counter(0) == "65000", what="the counter to read 65000")
    text = v.text("Cleartext")
    assert text == "A" * 65000, f"{text.count(chr(10))} line breaks reported"


@row("line and paragraph separators are reported as they are")
def _(v):
    given = "a\u2028b\u2029c\nd"
    v.paste(v.box("Cleartext"), given.encode())
    until(lambda: v.counter(0) == str(len(given.encode())), what="the counter")
    assert v.text("Cleartext") == given, repr(v.text("Cleartext"))


# --- 7. A derivation that dies says so ---------------------------------------------------------

@row("a derivation killed says so in plain words")
def _(v):
    before = key_and_iv(v)
    start_long_derivation(v)
    for pid in v.children():
        os.kill(pid, signal.SIGKILL)
    text = v.wait_balloon()
    assert "stopped unexpectedly" in text, f"the balloon says {text!r}"
    assert key_and_iv(v) == before


# --- 8. The wiping free under a preloaded allocator --------------------------------------------

PRELOAD = {"LD_PRELOAD": "libc_malloc_debug.so.0", "MALLOC_CHECK_": "3"}


@row("a preloaded allocator: the window works and ends cleanly", env=PRELOAD)
def _(v):
    quick_generate(v)
    v.click(button(v, "Encrypt"))
    until(lambda: ciphertext_of(v), what="the ciphertext")
    v.click(button(v, "Clear"))
    v.key("alt+F4")
    assert v.wait_end() == 0


# --- 9. The derivation is a program of its own -------------------------------------------------

@row("the derivation runs in varnel-cli, secrets kept off its command line and environment")
def _(v):
    start_long_derivation(v)
    (pid,) = v.children()
    assert os.path.basename(os.readlink(f"/proc/{pid}/exe")) == "varnel-cli"
    with open(f"/proc/{pid}/cmdline", "rb") as f:
        command_line = f.read()
    with open(f"/proc/{pid}/environ", "rb") as f:
        environment = f.read()
    assert b"Wow" not in command_line and b"Wow" not in environment
    with open(f"/proc/{pid}/limits") as f:
        core = [line for line in f if line.startswith("Max core file size")][0].split()
    assert core[4] == "0", f"core dumps allowed: {core}"
    v.key("Escape")
    derivation_gone(v)


@row("without varnel-cli beside it, Generate says what is missing")
def _(v):
    before = key_and_iv(v)
    v.click(button(v, "Generate"))
    text = v.wait_balloon()
    assert "varnel-cli" in text, f"the balloon says {text!r}"
    assert key_and_iv(v) == before


# --- Enter and Escape in each kind of control ---------------------------------------------------

@row("Enter and Escape in each kind of control leave the window open")
def _(v):
    for name, role, nth in (("PassPhrase", "text", 0), ("N = 2 ^", "text", 0), ("Cleartext", "text", 0),
                            ("Salt", "check box", 0), ("Text", "radio button", 0)):
        node = v.find(name, role, nth=nth)
        v.focus(node)
        v.key("Return", "Escape")
    v.focus(v.combos()[4])
    v.key("Return", "Escape")
    time.sleep(0.3)
    assert v.alive(), "the window ended"
    assert sorted(v.text("Cleartext")) == sorted("Test message\n"), repr(v.text("Cleartext"))
    v.focus(button(v, "Clear"))
    v.key("Return")
    until(lambda: v.text("Cleartext") == "", what="Enter to press Clear")


# --- An empty required box for each command -----------------------------------------------------

def empty_box_row(command, box):
    @row(f"{command} with an empty {box} box points at it and changes nothing")
    def steps(v):
        set_box(v, "Key (hexa)", KEY)
        set_box(v, "Initialization Vector (hexa)", NONCE)
        set_box(v, "Tag (hexa)", "00" * 16)
        ciphertext = v.box("Ciphertext")
        v.click(ciphertext)
        v.type("C0FFEE")
        if box in ("Cleartext", "Ciphertext"):
            node = v.box(box)
            v.click(node)
            v.key("ctrl+a", "BackSpace")
        else:
            set_box(v, box, "")
        shown = {name: v.text(name) for name in ("Key (hexa)", "Cleartext", "Ciphertext", "Tag (hexa)")}
        v.click(button(v, command))
        v.wait_balloon()
        assert v.focused(v.box(box)), "the balloon does not point at the box"
        assert {name: v.text(name) for name in shown} == shown, "a box changed"


for _command, _box in (("Encrypt", "Cleartext"), ("Encrypt", "Key (hexa)"), ("Decrypt", "Ciphertext"),
                       ("Decrypt", "Initialization Vector (hexa)"), ("Authenticate", "Cleartext"),
                       ("Verify", "Ciphertext")):
    empty_box_row(_command, _box)


@row("Generate with an empty PassPhrase box is unavailable and does nothing")
def _(v):
    before = key_and_iv(v)
    set_box(v, "PassPhrase", "")
    generate = button(v, "Generate")
    until(lambda: not v.enabled(generate), what="Generate to be unavailable")
    v.click(generate)
    time.sleep(0.3)
    assert not v.children() and key_and_iv(v) == before


@row("a paste over a box's limit is refused whole")
def _(v):
    before = v.text("PassPhrase")
    v.paste(v.box("PassPhrase"), b"p" * 513)
    v.wait_balloon()
    assert v.text("PassPhrase") == before


# --- One round trip per text form, checked against Python's cryptography ------------------------

def round_trip(v, cleartext_form, ciphertext_form, data, shown):
    set_box(v, "Key (hexa)", KEY)
    set_box(v, "Initialization Vector (hexa)", NONCE)
    set_box(v, "Additional Authenticated Data", "hdr")
    v.click(v.find(cleartext_form, "radio button", nth=0))
    if ciphertext_form == "Base 64":
        v.click(v.find("Base 64", "radio button", nth=1))
    v.paste(v.box("Cleartext"), shown.encode())
    # A screen reader reads each line break as one: CRLF as "\n".
    until(lambda: v.text("Cleartext") == shown.replace("\r\n", "\n"), what="the cleartext")
    v.click(button(v, "Encrypt"))
    sealed = ChaCha20Poly1305(bytes.fromhex(KEY)).encrypt(bytes.fromhex(NONCE), data, b"hdr")
    body, tag = sealed[:-16], sealed[-16:]
    want = base64.b64encode(body).decode() if ciphertext_form == "Base 64" else body.hex().upper()
    until(lambda: "".join(ciphertext_of(v).split()) == want, what="the ciphertext")
    assert v.text("Tag (hexa)") == tag.hex().upper()
    v.click(v.box("Cleartext"))
    v.key("ctrl+a", "BackSpace")
    v.click(button(v, "Decrypt"))
    until(lambda: v.text("Cleartext") == shown.replace("\r\n", "\n"), what="the cleartext back")
    assert v.counter(0) == str(len(shown.encode()))


@row("round trip of a Text cleartext, ciphertext in Hexa")
def _(v):
    round_trip(v, "Text", "Hexa", "Grüße\r\nline\n".encode(), "Grüße\r\nline\n")


@row("round trip of a Hexa cleartext, ciphertext in Base 64")
def _(v):
    data = bytes(range(0, 256, 7))
    round_trip(v, "Hexa", "Base 64", data, data.hex().upper())


@row("round trip of a Base 64 cleartext, AES-128 CBC checked by cryptography")
def _(v):
    data = bytes(range(40))
    choose(v, 0, "AES-128")
    choose(v, 1, "CBC")
    key, iv = bytes(range(16)), bytes(range(16, 32))
    set_box(v, "Key (hexa)", key.hex().upper())
    set_box(v, "Initialization Vector (hexa)", iv.hex().upper())
    v.click(v.find("Base 64", "radio button", nth=0))
    shown = base64.b64encode(data).decode()
    v.paste(v.box("Cleartext"), shown.encode())
    until(lambda: v.text("Cleartext") == shown, what="the cleartext")
    v.click(button(v, "Encrypt"))
    padder = padding.PKCS7(128).padder()
    padded = padder.update(data) + padder.finalize()
    encryptor = Cipher(algorithms.AES(key), modes.CBC(iv)).encryptor()
    want = (encryptor.update(padded) + encryptor.finalize()).hex().upper()
    until(lambda: "".join(ciphertext_of(v).split()) == want, what="the ciphertext")
    v.click(v.box("Cleartext"))
    v.key("ctrl+a", "BackSpace")
    v.click(button(v, "Decrypt"))
    until(lambda: v.text("Cleartext") == shown, what="the cleartext back")


# --- running -----------------------------------------------------------------------------------

def program_for(name):
    """The program a row starts: alone in a folder for the row about a missing varnel-cli."""
    if "without varnel-cli" not in name:
        return PROGRAM, None
    folder = tempfile.mkdtemp(prefix="varnel-alone-")
    shutil.copy2(PROGRAM, folder)
    return os.path.join(folder, os.path.basename(PROGRAM)), folder


def run(name, steps, start):
    env = dict(ENV)
    env.update(start.get("env", {}))
    program, folder = program_for(name)
    v = Varnel(program, env)
    children = set()
    try:
        steps(v)
    finally:
        children.update(v.children())
        v.close()
        for pid in children:
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        if folder:
            shutil.rmtree(folder, ignore_errors=True)


def main(wanted):
    passed = failed = 0
    for name, steps, start in ROWS:
        if wanted and not any(w in name for w in wanted):
            continue
        began = time.monotonic()
        try:
            run(name, steps, start)
            passed += 1
            print(f"PASS  {name} ({time.monotonic() - began:.1f} s)", flush=True)
        except Exception:
            failed += 1
            print(f"FAIL  {name} ({time.monotonic() - began:.1f} s)", flush=True)
            traceback.print_exc(limit=3)
    print(f"e2e: {passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
