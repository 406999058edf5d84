"""Services on 127.0.0.1 that the tunnel and telnet tests reach through the
simulated server: each accepted connection is served on a thread of its own."""

import socket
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
    """Echoes every byte; ends at the peer's end of stream."""
    while data := conn.recv(1 << 16):
        conn.sendall(data)


def answer_lines(conn):
    """Answers each line with "echo: <line>"."""
    with conn.makefile("rb") as lines:
        for line in lines:
            conn.sendall(b"echo: " + line)
