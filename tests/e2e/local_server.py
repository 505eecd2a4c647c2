"""An HTTP server on 127.0.0.1 serving one handler class on a thread of its
own; with a folder of test certificates (test_ca.make_certificates) it speaks
HTTPS with server.pem and server.key from there. Every local server of the
cases stands on it."""

import http.server
import os
import ssl
import threading


class LocalServer:
    def __init__(self, handler, certificates=None):
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        if certificates:
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(os.path.join(certificates, "server.pem"),
                                    os.path.join(certificates, "server.key"))
            self.httpd.socket = context.wrap_socket(self.httpd.socket, server_side=True)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()
