#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# A board that fails, for the game's tests, on 127.0.0.1 only: "silent" takes
# connections and never answers; "garbage" answers every request at once with
# bytes no board sends. Writes the port it listens on to PORT_FILE, then serves
# until killed.
# Usage: bad_board.py silent|garbage PORT_FILE
import socket
import sys
import threading

GARBAGE = (b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 19\r\n"
           b"Connection: close\r\n\r\n{\"rank\": [}garbage!")


def serve(conn, mode):
    held = []
    try:
        conn.settimeout(30)
        conn.recv(65536)
        if mode == "garbage":
            conn.sendall(GARBAGE)
            conn.close()
        else:
            held.append(conn)  # never answered
            threading.Event().wait()
    except OSError:
        pass


def main():
    mode, port_file = sys.argv[1], sys.argv[2]
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    with open(port_file + ".tmp", "w") as f:
        f.write(str(listener.getsockname()[1]))
    import os
    os.rename(port_file + ".tmp", port_file)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=serve, args=(conn, mode), daemon=True).start()


if __name__ == "__main__":
    main()
