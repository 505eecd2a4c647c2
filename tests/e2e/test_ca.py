"""A certificate authority made for a test, and a server certificate from it,
by the script the native tests use too (tests/native/support/make_test_ca.sh)."""

import os
import subprocess

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "native", "support", "make_test_ca.sh")

DISCORD_HOSTS = ("DNS:discord.com", "DNS:discordapp.com")
LOOPBACK_ADDRESS = ("IP:127.0.0.1",)


class CertificateError(Exception):
    pass


def make_certificates(folder, names):
    """ca.pem, server.pem and server.key in folder, the server's certificate
    for these subject alternative names (DNS:host, IP:address); returns the
    path of ca.pem."""
    result = subprocess.run(["sh", SCRIPT, folder, *names], stdin=subprocess.DEVNULL, capture_output=True,
                            timeout=60)
    if result.returncode != 0:
        raise CertificateError(f"no test CA made: {result.stderr.decode(errors='replace')[-500:]}")
    return os.path.join(folder, "ca.pem")
