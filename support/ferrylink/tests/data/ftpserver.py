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
- ".wants-escaped-spaces" in the root makes LIST refuse a path with a plain space and take one
  whose spaces have a backslash before them.
"""
import os
import sys
import threading
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.log import config_logging
from pyftpdlib.servers import ThreadedFTPServer


def claim_of(path):
    claim = os.path.join(os.path.dirname(path), ".claim-" + os.path.basename(path))
    if not os.path.isfile(claim):
        return None
    with open(claim, "r", encoding="ascii") as f:
        return f.read().strip()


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
        yield from super().format_list(basedir, listing, ignore_err)
        if os.path.isfile(os.path.join(basedir, ".endless-listing")):
            while True:
                yield b"x" * 65536
        if os.path.isfile(os.path.join(basedir, ".stalled-listing")):
            time.sleep(60)
            return
        extra = os.path.join(basedir, ".extra-listing")
        if os.path.isfile(extra):
            with open(extra, "rb") as f:
                yield f.read()

    def open(self, filename, mode):
        if "r" in mode and claim_of(filename) is not None:
            return EndlessFile(filename)
        return super().open(filename, mode)


class RecordingHandler(FTPHandler):
    abstracted_fs = MarkedFS
    command_log = None
    root = None
    use_sendfile = False

    def pre_process_command(self, line, cmd, arg):
        with open(self.command_log, "a", encoding="utf-8", errors="backslashreplace") as log:
            log.write(repr("PASS ****" if cmd == "PASS" else line) + "\n")
        if cmd == "LIST" and arg and os.path.isfile(os.path.join(self.root, ".wants-escaped-spaces")):
            plain = arg.replace("\\ ", "")
            if " " in plain:
                self.respond("550 No such file or directory.")
                return
            arg = arg.replace("\\ ", " ")
        return super().pre_process_command(line, cmd, arg)

    def ftp_SIZE(self, path):
        claim = claim_of(path)
        if claim == "none":
            self.respond("502 SIZE not answered here.")
            return
        if claim is not None:
            self.respond("213 %s" % claim)
            return
        return super().ftp_SIZE(path)


def main():
    root, command_log = sys.argv[1], sys.argv[2]
    config_logging(level=40)  # errors only
    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(root)
    RecordingHandler.authorizer = authorizer
    RecordingHandler.auth_failed_timeout = 0
    RecordingHandler.command_log = command_log
    RecordingHandler.root = root
    server = ThreadedFTPServer(("127.0.0.1", 0), RecordingHandler)
    print(server.socket.getsockname()[1], flush=True)

    def watch_stdin():
        sys.stdin.buffer.read()
        os._exit(0)

    threading.Thread(target=watch_stdin, daemon=True).start()
    server.serve_forever()


main()
