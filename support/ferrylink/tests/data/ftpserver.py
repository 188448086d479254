"""Loopback FTP server for the tests: anonymous, read-only, rooted at argv[1].

Prints its port on the first line of stdout, writes every command line it receives to argv[2],
and ends when its stdin closes (the test ended or died). Each session has a thread of its own.

Markers (files the client never lists, since their names start with "."), for lines and answers
no file system gives:
- a folder's ".extra-listing" is appended as it stands to that folder's LIST reply;
- a folder's ".endless-listing" makes the reply one line that never ends;
- a folder's ".stalled-listing" makes the reply stop after its real lines and send nothing more
  (the data connection stays open for a minute);
- ".claim-<name>" beside a file makes SIZE give its text as the file's size ("none": SIZE is not
  answered) and RETR send bytes without end;
- ".truncate-<name>" beside a file makes SIZE go unanswered and RETR send only the first bytes
  of the file (as many as the marker's text says), then end the transfer as complete;
- a folder's ".pause-listing-after" makes its LIST reply stop for a second after as many lines
  as the marker's text says (everything before them sent), then go on;
- ".wants-escaped-spaces" in the root makes LIST refuse a path with a plain space and take one
  whose spaces have a backslash before them;
- ".refuse-logins" in the root makes every login fail (530).
Marker files themselves are never listed.
"""
import os
import random
import sys
import threading
import time

from pyftpdlib.authorizers import AuthenticationFailed, DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import BufferedIteratorProducer, FTPHandler
from pyftpdlib.log import config_logging
from pyftpdlib.servers import ThreadedFTPServer


MARKERS = (".extra-listing", ".endless-listing", ".stalled-listing", ".pause-listing-after",
           ".wants-escaped-spaces", ".refuse-logins")
MARKER_PREFIXES = (".claim-", ".truncate-")


def is_marker(name):
    return name in MARKERS or name.startswith(MARKER_PREFIXES)


def marker_of(path, prefix):
    marker = os.path.join(os.path.dirname(path), prefix + os.path.basename(path))
    if not os.path.isfile(marker):
        return None
    with open(marker, "r", encoding="ascii") as f:
        return f.read().strip()


def claim_of(path):
    return marker_of(path, ".claim-")


class TruncatedFile:
    def __init__(self, path, limit):
        self.file = open(path, "rb")
        self.name = path
        self.left = limit
        self.closed = False

    def read(self, size=65536):
        data = self.file.read(max(0, min(size, self.left)))
        self.left -= len(data)
        return data

    def close(self):
        self.file.close()
        self.closed = True


class EndlessFile:
    def __init__(self, name):
        self.name = name
        self.closed = False

    def read(self, size=65536):
        return b"x" * max(1, min(size, 65536))

    def close(self):
        self.closed = True


class MarkedFS(AbstractedFS):
    def format_list(self, basedir, listing, ignore_err=True):
        listing = [name for name in listing if not is_marker(name)]
        pause_file = os.path.join(basedir, ".pause-listing-after")
        pause_after = -1
        if os.path.isfile(pause_file):
            with open(pause_file, "r", encoding="ascii") as f:
                pause_after = int(f.read().strip())

        def lines():
            yield from AbstractedFS.format_list(self, basedir, listing, ignore_err)
            extra = os.path.join(basedir, ".extra-listing")
            if os.path.isfile(extra):
                with open(extra, "rb") as f:
                    yield from f.read().splitlines(keepends=True)

        # Chunks of lines, each sent before the next is made (the producer takes one item at a
        # time), so that a pause comes after exactly the lines before it.
        chunk, count = [], 0
        for line in lines():
            chunk.append(line)
            count += 1
            if count == pause_after:
                yield b"".join(chunk)
                chunk = []
                time.sleep(1)
            elif len(chunk) >= 256:
                yield b"".join(chunk)
                chunk = []
        if chunk:
            yield b"".join(chunk)
        if os.path.isfile(os.path.join(basedir, ".endless-listing")):
            while True:
                yield b"x" * 65536
        if os.path.isfile(os.path.join(basedir, ".stalled-listing")):
            time.sleep(60)

    def open(self, filename, mode):
        if "r" in mode and claim_of(filename) is not None:
            return EndlessFile(filename)
        truncate = marker_of(filename, ".truncate-")
        if "r" in mode and truncate is not None:
            return TruncatedFile(filename, int(truncate))
        return super().open(filename, mode)


class MarkedAuthorizer(DummyAuthorizer):
    root = None

    def validate_authentication(self, username, password, handler):
        if os.path.isfile(os.path.join(self.root, ".refuse-logins")):
            raise AuthenticationFailed("Logins are refused here.")
        return super().validate_authentication(username, password, handler)


class RecordingHandler(FTPHandler):
    abstracted_fs = MarkedFS
    command_log = None
    root = None
    use_sendfile = False

    log_file = None
    log_lock = threading.Lock()

    def pre_process_command(self, line, cmd, arg):
        # One open log for every session, each line written out whole as it comes.
        with RecordingHandler.log_lock:
            if RecordingHandler.log_file is None:
                RecordingHandler.log_file = open(self.command_log, "a", encoding="utf-8",
                                                 errors="backslashreplace", buffering=1)
            RecordingHandler.log_file.write(repr("PASS ****" if cmd == "PASS" else line) + "\n")
        if cmd == "LIST" and arg and os.path.isfile(os.path.join(self.root, ".wants-escaped-spaces")):
            plain = arg.replace("\\ ", "")
            if " " in plain:
                self.respond("550 No such file or directory.")
                return
            arg = arg.replace("\\ ", " ")
        return super().pre_process_command(line, cmd, arg)

    def ftp_SIZE(self, path):
        claim = claim_of(path)
        if claim == "none" or marker_of(path, ".truncate-") is not None:
            self.respond("502 SIZE not answered here.")
            return
        if claim is not None:
            self.respond("213 %s" % claim)
            return
        return super().ftp_SIZE(path)


def main():
    root, command_log = sys.argv[1], sys.argv[2]
    config_logging(level=40)  # errors only
    BufferedIteratorProducer.loops = 1
    MarkedAuthorizer.root = root
    authorizer = MarkedAuthorizer()
    authorizer.add_anonymous(root)
    RecordingHandler.authorizer = authorizer
    RecordingHandler.auth_failed_timeout = 0
    RecordingHandler.command_log = command_log
    RecordingHandler.root = root
    # Passive ports from a small range of their own, below the kernel's ephemeral ports: the
    # closed data connections of thousands of downloads then wait out their time on these, not
    # on the ports every other program on the machine takes its connections from.
    base = random.randrange(20000, 32000 - 256)
    RecordingHandler.passive_ports = range(base, base + 256)
    server = ThreadedFTPServer(("127.0.0.1", 0), RecordingHandler)
    print(server.socket.getsockname()[1], flush=True)

    def watch_stdin():
        sys.stdin.buffer.read()
        os._exit(0)

    threading.Thread(target=watch_stdin, daemon=True).start()
    server.serve_forever()


main()
