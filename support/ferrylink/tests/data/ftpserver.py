"""Loopback FTP server for the tests: anonymous, read-only, rooted at argv[1].

Prints its port on the first line of stdout, writes every command line it receives to argv[2],
and ends when its stdin closes (the test ended or died). A folder's ".extra-listing" file is
appended as it stands to that folder's LIST reply, so tests can serve lines no file system holds;
a folder's ".endless-listing" file makes the reply one line that never ends.
"""
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.log import config_logging
from pyftpdlib.servers import FTPServer


class ExtraListingFS(AbstractedFS):
    def format_list(self, basedir, listing, ignore_err=True):
        yield from super().format_list(basedir, listing, ignore_err)
        if os.path.isfile(os.path.join(basedir, ".endless-listing")):
            while True:
                yield b"x" * 65536
        extra = os.path.join(basedir, ".extra-listing")
        if os.path.isfile(extra):
            with open(extra, "rb") as f:
                yield f.read()


class RecordingHandler(FTPHandler):
    abstracted_fs = ExtraListingFS
    command_log = None

    def pre_process_command(self, line, cmd, arg):
        with open(self.command_log, "a", encoding="utf-8", errors="backslashreplace") as log:
            log.write(repr("PASS ****" if cmd == "PASS" else line) + "\n")
        return super().pre_process_command(line, cmd, arg)


def main():
    root, command_log = sys.argv[1], sys.argv[2]
    config_logging(level=40)  # errors only
    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(root)
    RecordingHandler.authorizer = authorizer
    RecordingHandler.auth_failed_timeout = 0
    RecordingHandler.command_log = command_log
    server = FTPServer(("127.0.0.1", 0), RecordingHandler)
    print(server.socket.getsockname()[1], flush=True)

    def watch_stdin():
        sys.stdin.buffer.read()
        os._exit(0)

    threading.Thread(target=watch_stdin, daemon=True).start()
    server.serve_forever()


main()
