#!/usr/bin/env python3
"""Drops a file on an X window the way a file manager does (the XDND protocol, version 5):
enter, position, drop, then hands over the file's URI as text/uri-list when asked.
Usage: xdnd_drop.py WINDOW PATH. Exits 0 once the target says it has finished."""
import ctypes
import sys
import time
import urllib.parse

x = ctypes.CDLL("libX11.so.6")
Window = Atom = ctypes.c_ulong
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = Atom
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XDefaultRootWindow.restype = Window
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XCreateSimpleWindow.restype = Window
x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                  ctypes.c_ulong]
x.XSetSelectionOwner.argtypes = [ctypes.c_void_p, Atom, Window, ctypes.c_ulong]
x.XSendEvent.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XChangeProperty.argtypes = [ctypes.c_void_p, Window, Atom, Atom, ctypes.c_int, ctypes.c_int,
                              ctypes.c_char_p, ctypes.c_int]
x.XPending.argtypes = x.XFlush.argtypes = [ctypes.c_void_p]
x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", Window), ("message_type", Atom),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class SelectionRequest(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("owner", Window), ("requestor", Window),
                ("selection", Atom), ("target", Atom), ("property", Atom),
                ("time", ctypes.c_ulong)]


class SelectionNotify(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("requestor", Window), ("selection", Atom),
                ("target", Atom), ("property", Atom), ("time", ctypes.c_ulong)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", ClientMessage),
                ("xselectionrequest", SelectionRequest), ("xselection", SelectionNotify),
                ("pad", ctypes.c_long * 24)]


CLIENT_MESSAGE, SELECTION_REQUEST, SELECTION_NOTIFY = 33, 30, 31
target = int(sys.argv[1], 0)
uri = ("file://" + urllib.parse.quote(sys.argv[2]) + "\r\n").encode()

dpy = x.XOpenDisplay(None)
assert dpy, "no display"
atom = lambda name: x.XInternAtom(dpy, name.encode(), 0)
source = x.XCreateSimpleWindow(dpy, x.XDefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0)
uri_list = atom("text/uri-list")
x.XSetSelectionOwner(dpy, atom("XdndSelection"), source, 0)


def send(name, *data):
    event = Event()
    event.xclient.type = CLIENT_MESSAGE
    event.xclient.window = target
    event.xclient.message_type = atom(name)
    event.xclient.format = 32
    for i, value in enumerate(data):
        event.xclient.data[i] = value
    assert x.XSendEvent(dpy, target, 0, 0, ctypes.byref(event))
    x.XFlush(dpy)


send("XdndEnter", source, 5 << 24, uri_list, 0, 0)
send("XdndPosition", source, 0, (100 << 16) | 100, 0, atom("XdndActionCopy"))
send("XdndDrop", source, 0, 0)

deadline = time.time() + 10
event = Event()
while time.time() < deadline:
    if not x.XPending(dpy):
        time.sleep(0.01)
        continue
    x.XNextEvent(dpy, ctypes.byref(event))
    if event.type == SELECTION_REQUEST:
        request = event.xselectionrequest
        reply = Event()
        reply.xselection.type = SELECTION_NOTIFY
        reply.xselection.requestor = request.requestor
        reply.xselection.selection = request.selection
        reply.xselection.target = request.target
        reply.xselection.time = request.time
        reply.xselection.property = 0
        if request.target == uri_list:
            x.XChangeProperty(dpy, request.requestor, request.property, uri_list, 8, 0, uri,
                              len(uri))
            reply.xselection.property = request.property
        x.XSendEvent(dpy, request.requestor, 0, 0, ctypes.byref(reply))
        x.XFlush(dpy)
    elif event.type == CLIENT_MESSAGE and event.xclient.message_type == atom("XdndFinished"):
        sys.exit(0)
sys.exit("the target never finished the drop")
