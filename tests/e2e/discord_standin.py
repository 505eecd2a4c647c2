"""A local HTTPS server standing in for Discord's webhook endpoint: a
certificate authority made for the test, a server certificate for Discord's
two webhook hosts, every request recorded, and scripted answers. The program
of a test build is pointed at it through DICEWICK_TEST_DISCORD_PORT and
DICEWICK_TEST_DISCORD_CA (see env()). SilentServer stands in for a server
that takes the connection and then says nothing."""

import contextlib
import http.server
import os
import shutil
import socket
import subprocess
import tempfile
import threading

from local_server import LocalServer
from test_ca import DISCORD_HOSTS, make_certificates


class DiscordStandIn:
    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="dicewick-discord-")
        make_certificates(self.folder, DISCORD_HOSTS)
        self.requests = []  # (method, path, headers as a list of pairs, body bytes)
        self.script = []    # (status, headers) answers, oldest first; 204 once used up
        self.lock = threading.Lock()
        stand_in = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def do_POST(self):
                length = int(self.headers.get("Content-Length") or 0)
                body = self.rfile.read(length)
                with stand_in.lock:
                    stand_in.requests.append((self.command, self.path, list(self.headers.items()), body))
                    status, headers = stand_in.script.pop(0) if stand_in.script else (204, [])
                self.send_response(status)
                for name, value in headers:
                    self.send_header(name, value)
                self.send_header("Content-Length", "0")
                self.send_header("Connection", "close")
                self.end_headers()

        self.server = LocalServer(Handler, certificates=self.folder)
        self.port = self.server.port

    def env(self):
        return {"DICEWICK_TEST_DISCORD_PORT": str(self.port),
                "DICEWICK_TEST_DISCORD_CA": os.path.join(self.folder, "ca.pem")}

    def answer_next(self, status, headers=()):
        with self.lock:
            self.script.append((status, list(headers)))

    def received(self):
        with self.lock:
            return list(self.requests)

    def close(self):
        self.server.close()
        shutil.rmtree(self.folder, ignore_errors=True)


def forget_link():
    """The run's keyring is shared by every case: leave no link behind."""
    subprocess.run(["secret-tool", "clear", "service", "app.dicewick.desktop", "key", "discord-webhook"],
                   capture_output=True, timeout=10)


class SilentServer:
    """A listener on 127.0.0.1 that takes every connection and never says a
    word (not even the TLS handshake), as a server that hangs would. The
    certificates beside it are only there for the program's trust setting."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="dicewick-silent-")
        make_certificates(self.folder, DISCORD_HOSTS)
        self.ca = os.path.join(self.folder, "ca.pem")
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.held = []
        self.lock = threading.Lock()
        self.thread = threading.Thread(target=self._accept, daemon=True)
        self.thread.start()

    def _accept(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            with self.lock:
                self.held.append(connection)

    def connections(self):
        with self.lock:
            return len(self.held)

    def discord_env(self):
        return {"DICEWICK_TEST_DISCORD_PORT": str(self.port), "DICEWICK_TEST_DISCORD_CA": self.ca}

    def update_env(self):
        return {"DICEWICK_TEST_UPDATE_ENDPOINT": f"https://127.0.0.1:{self.port}/updates/latest.json",
                "DICEWICK_TEST_UPDATE_CA": self.ca}

    def close(self):
        # shutdown wakes the accepting thread; close alone may not.
        with contextlib.suppress(OSError):
            self.listener.shutdown(socket.SHUT_RDWR)
        self.listener.close()
        with self.lock:
            for connection in self.held:
                connection.close()
            self.held = []
        shutil.rmtree(self.folder, ignore_errors=True)
