"""Services on 127.0.0.1 that the tunnel and telnet tests reach through the
simulated server: each accepted connection is served on a thread of its own."""

import socket
import struct
import threading


class LoopbackService:
    """Serves each connection with `serve(conn)`; close() stops accepting."""

    def __init__(self, serve):
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self._serve = serve
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                conn, _ = self.listener.accept()
            except OSError:
                return
            threading.Thread(target=self._run, args=(conn,), daemon=True).start()

    def _run(self, conn):
        with conn:
            self._serve(conn)

    def close(self):
        self.listener.close()


def echo(conn):
    """Echoes every byte; ends at the peer's end of stream or reset."""
    try:
        while data := conn.recv(1 << 16):
            conn.sendall(data)
    except ConnectionResetError:
        pass


def answer_lines(conn):
    """Answers each line with "echo: <line>"."""
    with conn.makefile("rb") as lines:
        for line in lines:
            conn.sendall(b"echo: " + line)


def reset(conn):
    """Closes `conn` with a reset (SO_LINGER 0): its peer reads an error."""
    conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    conn.close()


def read_exactly(conn, count):
    """Reads `count` bytes unless the stream ends first."""
    data = b""
    while len(data) < count and (chunk := conn.recv(count - len(data))):
        data += chunk
    return data


def read_to_end(conn):
    """Reads until the stream ends; returns what came and "end of stream" or "reset"."""
    data = b""
    try:
        while chunk := conn.recv(1 << 16):
            data += chunk
    except ConnectionResetError:
        return data, "reset"
    return data, "end of stream"
