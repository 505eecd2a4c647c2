"""A sound server for the end-to-end run: PulseAudio with one null sink, private
to the run (its own folders and socket), and recordings of the sink's monitor,
so a case can tell when the program made a sound and what it sounded like.

Python 3 standard library only. Everything started here is stopped by PID."""

import array
import math
import os
import shutil
import subprocess
import tempfile
import threading
import time

from harness import stop_process

RATE = 44100
CHANNELS = 2
FRAME_BYTES = 2 * CHANNELS


class SoundServerError(Exception):
    pass


class SoundServer:
    SINK = "dicewick_null"

    def __init__(self, log_dir):
        self.log_dir = log_dir
        self.folder = None
        self.process = None
        self.socket = None

    def start(self):
        if shutil.which("pulseaudio") is None or shutil.which("parec") is None:
            raise SoundServerError("pulseaudio and parec are needed (pulseaudio, pulseaudio-utils)")
        self.folder = tempfile.mkdtemp(prefix="dicewick-pulse-")
        runtime = os.path.join(self.folder, "runtime")
        os.makedirs(runtime, mode=0o700)
        self.socket = os.path.join(runtime, "native")
        env = {key: value for key, value in os.environ.items() if not key.startswith(("PULSE_", "XDG_", "DISPLAY"))}
        env.update({"HOME": self.folder, "XDG_RUNTIME_DIR": runtime,
                    "XDG_CONFIG_HOME": os.path.join(self.folder, "config")})
        log = open(os.path.join(self.log_dir, "pulseaudio.log"), "wb")
        # -n: none of the machine's default modules, only a socket for this run and the null sink.
        self.process = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "--disallow-exit", "--log-target=stderr",
             "-L", f"module-native-protocol-unix socket={self.socket} auth-anonymous=1",
             "-L", f"module-null-sink sink_name={self.SINK} rate={RATE} channels={CHANNELS}"],
            stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, env=env, start_new_session=True)
        log.close()
        deadline = time.monotonic() + 15
        while not self._answers():
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.stop()
                raise SoundServerError("pulseaudio did not start (see pulseaudio.log)")
            time.sleep(0.1)

    def env(self):
        """What a client needs to play to (and only to) this server."""
        return {"PULSE_SERVER": f"unix:{self.socket}", "PULSE_SINK": self.SINK}

    def _answers(self):
        try:
            done = subprocess.run(["pactl", "info"], env=dict(os.environ, **self.env()), capture_output=True,
                                  timeout=5, stdin=subprocess.DEVNULL)
        except (OSError, subprocess.TimeoutExpired):
            return False
        return done.returncode == 0

    def record(self):
        """Starts recording the sink's monitor; stop() the answer when done."""
        return Recording(self)

    def stop(self):
        stop_process(self.process)
        self.process = None
        if self.folder:
            shutil.rmtree(self.folder, ignore_errors=True)
            self.folder = None


class Recording:
    """The monitor's samples, each chunk with the wall-clock time it arrived, so
    sample times can be set beside the page's own clock (time.time())."""

    CHUNK = RATE // 100 * FRAME_BYTES  # 10 ms

    def __init__(self, server):
        self.chunks = []  # (time.time() at arrival, bytes)
        self.process = subprocess.Popen(
            ["parec", "-d", f"{server.SINK}.monitor", "--raw", "--format=s16le", f"--rate={RATE}",
             f"--channels={CHANNELS}", "--latency-msec=10"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
            env=dict(os.environ, **server.env()), start_new_session=True)
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        while True:
            data = self.process.stdout.read1(self.CHUNK) if hasattr(self.process.stdout, "read1") \
                else self.process.stdout.read(self.CHUNK)
            if not data:
                return
            self.chunks.append((time.time(), data))

    def stop(self):
        stop_process(self.process)
        self.thread.join(timeout=5)

    def samples(self):
        """[(wall-clock time, mono sample in -1..1)]. A chunk's last frame is taken to have
        been played when the chunk arrived, so gaps in the stream keep their place in time."""
        out = []
        carry = b""
        for arrived, data in self.chunks:
            data = carry + data
            usable = len(data) - len(data) % FRAME_BYTES
            carry = data[usable:]
            values = array.array("h")
            values.frombytes(data[:usable])
            frames = len(values) // 2
            for j in range(frames):
                out.append((arrived - (frames - j) / RATE, (values[2 * j] + values[2 * j + 1]) / 65536))
        return out

    def onset(self, after, threshold=0.01):
        """The wall-clock time of the first sample at or after `after` at least as loud as
        threshold, or None."""
        return next((t for t, v in self.samples() if t >= after and abs(v) >= threshold), None)

    def window(self, begin, end):
        return [v for t, v in self.samples() if begin <= t < end]

    def peak(self, begin, end):
        return max((abs(v) for v in self.window(begin, end)), default=0.0)


def tone_power(samples, frequency):
    """Goertzel: the power of one frequency in a stretch of samples, per sample."""
    if not samples:
        return 0.0
    coefficient = 2 * math.cos(2 * math.pi * frequency / RATE)
    s1 = s2 = 0.0
    for value in samples:
        s1, s2 = value + coefficient * s1 - s2, s1
    return (s1 * s1 + s2 * s2 - coefficient * s1 * s2) / len(samples) ** 2


def sine_wav(seconds, frequency, rate=RATE, amplitude=0.5):
    """A mono 16-bit WAV of a steady sine."""
    frames = int(seconds * rate)
    data = array.array("h", (int(amplitude * 32767 * math.sin(2 * math.pi * frequency * i / rate))
                             for i in range(frames))).tobytes()
    header = b"RIFF" + (36 + len(data)).to_bytes(4, "little") + b"WAVEfmt " + (16).to_bytes(4, "little")
    header += (1).to_bytes(2, "little") + (1).to_bytes(2, "little") + rate.to_bytes(4, "little")
    header += (rate * 2).to_bytes(4, "little") + (2).to_bytes(2, "little") + (16).to_bytes(2, "little")
    return header + b"data" + len(data).to_bytes(4, "little") + data
