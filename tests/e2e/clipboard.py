#!/usr/bin/python3
"""Holds the X clipboard as a desktop program does after a copy, offering the bytes read from
standard input as text in the forms such programs offer: text/plain;charset=utf-8 (the bytes as
they are) and UTF8_STRING. Prints "ready" once it owns the clipboard; serves until it is killed or
another program takes the clipboard."""

import sys

from Xlib import X, Xatom, display
from Xlib.protocol import event


def main():
    data = sys.stdin.buffer.read()
    screen = display.Display()
    window = screen.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    clipboard = screen.intern_atom("CLIPBOARD")
    targets = screen.intern_atom("TARGETS")
    forms = [screen.intern_atom("text/plain;charset=utf-8"), screen.intern_atom("UTF8_STRING")]
    window.set_selection_owner(clipboard, X.CurrentTime)
    if screen.get_selection_owner(clipboard) != window:
        sys.exit("the clipboard could not be taken")
    print("ready", flush=True)
    while True:
        request = screen.next_event()
        if request.type == X.SelectionClear:
            return
        if request.type != X.SelectionRequest:
            continue
        answer_property = request.property
        if request.target == targets:
            request.requestor.change_property(request.property, Xatom.ATOM, 32, [targets, *forms])
        elif request.target in forms:
            request.requestor.change_property(request.property, request.target, 8, data)
        else:
            answer_property = X.NONE
        notify = event.SelectionNotify(time=request.time, requestor=request.requestor,
                                       selection=request.selection, target=request.target,
                                       property=answer_property)
        request.requestor.send_event(notify)
        screen.flush()


if __name__ == "__main__":
    main()
