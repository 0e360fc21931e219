"""Runs a program with a pseudo-terminal as its standard input, output and error."""
import fcntl
import os
import pty
import select
import struct
import subprocess
import termios


def run_in_terminal(command, env, timeout=60, size=None):
    """Runs command in a new pseudo-terminal (of `size` (columns, rows) when given) with the
    environment `env`, reads all it writes, and returns (exit status, output bytes). A program
    that writes nothing for `timeout` seconds is killed."""
    master, slave = pty.openpty()
    if size is not None:
        columns, rows = size
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
    proc = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=slave, env=env,
                            close_fds=True)
    os.close(slave)
    output = b""
    while True:
        ready, _, _ = select.select([master], [], [], timeout)
        if not ready:
            proc.kill()
            break
        try:
            data = os.read(master, 65536)
        except OSError:  # the other side is closed
            break
        if not data:
            break
        output += data
    status = proc.wait(timeout=timeout)
    os.close(master)
    return status, output
