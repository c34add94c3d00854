"""The real `varnel` on the tests' desktop, used as a person does: real X input through XTEST
(xdotool), the real X clipboard (clipboard.py), a screen reader's actions and reading through AT-SPI."""

import os
import subprocess
import sys
import time

import pyatspi
from Xlib import X, display, protocol

TIMEOUT = 15.0


def until(test, timeout=TIMEOUT, what="a condition"):
    """Polls test() until it gives something true; its value, or an error after the timeout."""
    end = time.monotonic() + timeout
    while True:
        value = test()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.05)


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


class Varnel:
    def __init__(self, program, env, args=()):
        self.env = env
        self.process = subprocess.Popen([program, *args], env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.clipboard = None
        self.app = until(self._find_app, what="varnel on the accessibility bus")
        self.dialog = until(self._find_dialog, what="the main window")
        self.display = display.Display(env["DISPLAY"])

    # --- the program --------------------------------------------------------------------------

    def _find_app(self):
        if self.process.poll() is not None:
            raise AssertionError(f"varnel ended with {self.process.returncode}: "
                                 f"{self.process.stderr.read().decode(errors='replace')}")
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == self.process.pid:
                    return app
            except Exception:
                continue
        return None

    def _find_dialog(self):
        for i in range(self.app.childCount):
            child = self.app.getChildAtIndex(i)
            if child is not None and child.getRoleName() == "dialog" and \
                    child.name == "Secret key cryptography":
                return child
        return None

    def alive(self):
        return self.process.poll() is None

    def wait_end(self, timeout=TIMEOUT):
        until(lambda: not self.alive(), timeout, "varnel to end")
        return self.process.returncode

    def close(self):
        if self.clipboard is not None and self.clipboard.poll() is None:
            self.clipboard.kill()
            self.clipboard.wait()
        if self.clipboard is not None:
            self.clipboard.stdout.close()
        if self.alive():
            self.process.kill()
        self.process.wait()
        self.process.stdout.close()
        self.process.stderr.close()
        self.display.close()

    def children(self):
        """The processes varnel started (its derivations), from /proc."""
        found = []
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    with open(f"/proc/{entry}/stat") as stat:
                        fields = stat.read().rsplit(")", 1)[1].split()
                    if int(fields[1]) == self.process.pid:
                        found.append(int(entry))
                except OSError:
                    continue
        return found

    # --- what a screen reader finds -----------------------------------------------------------

    def find(self, name, role=None, nth=0):
        """The nth control (in the window's order) with this name and role."""
        def look():
            found = [node for node in walk(self.dialog)
                     if node.name == name and (role is None or node.getRoleName() == role)]
            return found[nth] if len(found) > nth else None
        return until(look, what=f"a control named {name!r}")

    def combos(self):
        return [node for node in walk(self.dialog) if node.getRoleName() == "combo box"]

    def items(self, combo):
        return [node.name for node in walk(combo) if node.getRoleName() == "list item"]

    def counter(self, nth):
        """The nth byte counter (0 cleartext, 1 ciphertext): the label before "byte(s)"."""
        labels = [node.name for node in walk(self.dialog) if node.getRoleName() == "label"]
        counters = [labels[i - 1] for i, name in enumerate(labels) if name == "byte(s)"]
        return counters[nth]

    def box(self, name):
        return self.find(name, "text")

    def text(self, node):
        if isinstance(node, str):
            node = self.box(node)
        return node.queryText().getText(0, -1)

    def states(self, node):
        return node.getState()

    def enabled(self, node):
        return node.getState().contains(pyatspi.STATE_ENABLED)

    def focused(self, node):
        return node.getState().contains(pyatspi.STATE_FOCUSED)

    def checked(self, node):
        return node.getState().contains(pyatspi.STATE_CHECKED)

    def press(self, node):
        """The screen reader's default action on a control (Press on a button)."""
        action = node.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        for wanted in ("Press", "press", "click", "Toggle", "toggle"):
            if wanted in names:
                return action.doAction(names.index(wanted))
        raise AssertionError(f"{node.name!r} has no press action: {names}")

    def balloon(self):
        """The input-error balloon's title and text, or None when none is up."""
        for node in walk(self.app):
            if node.getRoleName() in ("alert", "notification", "tool tip") and \
                    node.getState().contains(pyatspi.STATE_SHOWING):
                return (node.name + "\n" + node.description).strip()
        return None

    def wait_balloon(self):
        return until(self.balloon, what="the balloon")

    def message_box(self):
        """The text of a message box that is up (its labels), or None."""
        for i in range(self.app.childCount):
            window = self.app.getChildAtIndex(i)
            if window is None or window == self.dialog:
                continue
            if window.getRoleName() in ("alert", "dialog") and \
                    window.getState().contains(pyatspi.STATE_SHOWING):
                labels = [n.name for n in walk(window) if n.getRoleName() == "label" and n.name]
                return window.name + "\n" + "\n".join(labels)
        return None

    # --- real X input -------------------------------------------------------------------------

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=True, stdin=subprocess.DEVNULL)

    def centre(self, node):
        extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return extents.x + extents.width // 2, extents.y + extents.height // 2

    def click(self, node, count=1, button=1):
        x, y = self.centre(node)
        # The X server takes XTEST events in order: the move lands before the click.
        self.xdotool("mousemove", str(x), str(y), "click", "--repeat", str(count),
                     "--delay", "60", str(button))

    def key(self, *keys):
        self.xdotool("key", "--delay", "30", *keys)

    def type(self, text):
        self.xdotool("type", "--delay", "5", text)

    def focus(self, node):
        if not node.queryComponent().grabFocus():
            # A list takes the focus from a click, which opens it; Escape closes it again.
            self.click(node)
            self.key("Escape")
        until(lambda: self.focused(node), what=f"the focus on {node.name!r}")

    def paste(self, node, data):
        """Puts data (bytes) on the clipboard as text, then pastes it over the box's text with
        Ctrl+A, Ctrl+V."""
        self.set_clipboard(data)
        self.click(node)
        until(lambda: self.focused(node), what=f"the focus on {node.name!r}")
        self.key("ctrl+a", "ctrl+v")

    def set_clipboard(self, data):
        if self.clipboard is not None and self.clipboard.poll() is None:
            self.clipboard.kill()
            self.clipboard.wait()
        owner = os.path.join(os.path.dirname(os.path.abspath(__file__)), "clipboard.py")
        self.clipboard = subprocess.Popen([sys.executable, owner], env=self.env, stdin=subprocess.PIPE,
                                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.clipboard.stdin.write(data)
        self.clipboard.stdin.close()
        if self.clipboard.stdout.readline() != b"ready\n":
            raise AssertionError("the clipboard could not be taken")

    def close_window(self):
        """What a window manager sends when the close button is clicked: WM_DELETE_WINDOW."""
        window = self._top_window()
        protocols = self.display.intern_atom("WM_PROTOCOLS")
        delete = self.display.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                             data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event, event_mask=X.NoEventMask)
        self.display.flush()

    def _top_window(self):
        pid_atom = self.display.intern_atom("_NET_WM_PID")
        name_atom = self.display.intern_atom("_NET_WM_NAME")
        for window in self.display.screen().root.query_tree().children:
            pid = window.get_full_property(pid_atom, X.AnyPropertyType)
            if pid is None or pid.value[0] != self.process.pid:
                continue
            name = window.get_full_property(name_atom, X.AnyPropertyType)
            if window.get_attributes().map_state == X.IsViewable and name is not None and \
                    name.value.decode(errors="replace") == "Secret key cryptography":
                return window
        raise AssertionError("the main window is not on the screen")

    def signal(self, number):
        self.process.send_signal(number)
