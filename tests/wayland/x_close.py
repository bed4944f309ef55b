#!/usr/bin/python3
"""x_close.py WINDOW: asks X window WINDOW (decimal id) on $DISPLAY to close, as a window
manager does when its close button is clicked: a WM_DELETE_WINDOW client message. For X servers
whose window manager offers no other way (weston's has no _NET_CLOSE_WINDOW). Speaks the X11
protocol on the display's local socket, with no authorization (XWayland under weston asks none)."""

import os
import re
import socket
import struct
import sys


def recv_exactly(sock, n):
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            raise SystemExit("X server closed the connection")
        data += chunk
    return data


def intern_atom(sock, name):
    raw = name.encode()
    pad = (4 - len(raw) % 4) % 4
    sock.sendall(struct.pack("<BBHHH", 16, 0, 2 + (len(raw) + pad) // 4, len(raw), 0) + raw + b"\0" * pad)
    reply = recv_exactly(sock, 32)
    if reply[0] != 1:
        raise SystemExit(f"InternAtom {name} failed")
    return struct.unpack_from("<I", reply, 8)[0]


def main(argv):
    window = int(argv[1], 0)
    number = re.fullmatch(r":(\d+)(\.\d+)?", os.environ["DISPLAY"]).group(1)
    sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    sock.connect(f"/tmp/.X11-unix/X{number}")
    sock.sendall(struct.pack("<BxHHHHxx", ord("l"), 11, 0, 0, 0))
    head = recv_exactly(sock, 8)
    recv_exactly(sock, struct.unpack_from("<H", head, 6)[0] * 4)
    if head[0] != 1:
        raise SystemExit("X server refused the connection")
    protocols = intern_atom(sock, "WM_PROTOCOLS")
    delete = intern_atom(sock, "WM_DELETE_WINDOW")
    event = struct.pack("<BBHII", 33, 32, 0, window, protocols) + struct.pack("<IIIII", delete, 0, 0, 0, 0)
    sock.sendall(struct.pack("<BBHII", 25, 0, 11, window, 0) + event)  # SendEvent, no mask
    # GetInputFocus answers only after the server has handled the SendEvent before it.
    sock.sendall(struct.pack("<BxH", 43, 1))
    reply = recv_exactly(sock, 32)
    if reply[0] != 1:
        raise SystemExit(f"SendEvent to {window} failed (X error {reply[1]})")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
