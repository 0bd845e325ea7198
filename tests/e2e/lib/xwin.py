#!/usr/bin/python3
"""Acts on a top-level X window found by its title, as a person would.

  xwin.py TITLE wait            until the window is mapped (exit 1 after 10 s)
  xwin.py TITLE gone            until no such window is mapped
  xwin.py TITLE keys K...       types keysyms (Down, Next, Prior, Escape, x) into it
  xwin.py TITLE close           asks it to close, as a window manager's close button
  xwin.py TITLE geometry        prints its x, y on the screen, its width and height
  xwin.py TITLE id              prints its window id (for xwd -id)
  xwin.py TITLE resize W H      asks for a new size, as a user dragging its corner

Keys go through the XTEST extension, so they arrive as real key presses.
"""
import sys
import time

from Xlib import X, XK, display
from Xlib.ext import xtest
from Xlib.protocol import event


def name_of(d, w):
    prop = w.get_full_property(d.intern_atom("_NET_WM_NAME"), d.intern_atom("UTF8_STRING"))
    if prop:
        v = prop.value
        return v.decode("utf-8", "replace") if isinstance(v, bytes) else v
    return w.get_wm_name()


def find(d, title):
    def walk(w):
        try:
            name = name_of(d, w)
            attrs = w.get_attributes()
        except Exception:
            return None
        if name == title and attrs.map_state == X.IsViewable:
            return w
        try:
            children = w.query_tree().children
        except Exception:       # gone while we looked
            return None
        for c in children:
            r = walk(c)
            if r:
                return r
        return None
    return walk(d.screen().root)


def main():
    title, what, args = sys.argv[1], sys.argv[2], sys.argv[3:]
    d = display.Display()
    deadline = time.time() + 10
    w = find(d, title)
    if what == "gone":
        while w and time.time() < deadline:
            time.sleep(0.05)
            w = find(d, title)
        sys.exit(1 if w else 0)
    while not w and time.time() < deadline:
        time.sleep(0.05)
        w = find(d, title)
    if not w:
        sys.exit(1)
    if what == "wait":
        return
    if what == "geometry":
        g = w.get_geometry()
        at = w.translate_coords(d.screen().root, 0, 0)
        print(-at.x, -at.y, g.width, g.height)
        return
    if what == "id":
        print(hex(w.id))
        return
    if what == "resize":
        w.configure(width=int(args[0]), height=int(args[1]))
        d.sync()
        return
    if what == "close":
        proto = d.intern_atom("WM_PROTOCOLS")
        delete = d.intern_atom("WM_DELETE_WINDOW")
        ev = event.ClientMessage(window=w, client_type=proto, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        w.send_event(ev, event_mask=0)
        d.flush()
        return
    if what == "keys":
        w.set_input_focus(X.RevertToParent, X.CurrentTime)
        d.sync()
        time.sleep(0.1)
        for name in args:
            sym = XK.string_to_keysym(name)
            code = d.keysym_to_keycode(sym)
            shift = d.keycode_to_keysym(code, 0) != sym
            if shift:
                xtest.fake_input(d, X.KeyPress, d.keysym_to_keycode(XK.XK_Shift_L))
            xtest.fake_input(d, X.KeyPress, code)
            xtest.fake_input(d, X.KeyRelease, code)
            if shift:
                xtest.fake_input(d, X.KeyRelease, d.keysym_to_keycode(XK.XK_Shift_L))
            d.sync()
            time.sleep(0.03)
        return
    sys.exit(2)


main()
