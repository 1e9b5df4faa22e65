#!/usr/bin/env python3
"""Removes what JACK servers of this user whose process is gone left behind.

JACK keeps its servers in a registry in /dev/shm (eight entries, shared by
every server of the machine) and takes a shared memory segment of about
100 MB per server. A server that ends cleanly gives both back; one that is
killed (a test ended by its time-out, a crash, SIGKILL) keeps its entry and
its segments for good, and JACK frees an entry only for a server of the same
name. Once the registry is full of them, no JACK server of the user starts
("Too many servers already active"). Run before a server starts and after one
ends (scripts/services.sh, the tests' own servers of
catalogs/base_audio/testing/jack_server.h), this frees:

  - the registry entries of servers whose process is gone;
  - the segments whose allocating process is gone, and their registry rows;
  - the segment files of the user that no registry row names, the semaphore
    files and sockets of servers that are not running, once they are older
    than a minute (a server being started makes its files first).

Live servers, of this run or of others, are never touched: an entry is
judged by its process id alone. The registry is changed under JACK's own
lock (the System V semaphore its library takes). Says on the standard error
what it removed; exits 0 unless the registry could not be read or written.

With --server NAME it touches what one server of the user left and nothing
else: the registry entry of that name (once its process is gone), the
segments that process allocated, and the semaphore files and sockets that
JACK names after that server. A script that started the server under a
name of its own frees its leftovers so, whatever else runs on the machine
(other servers, another user's, a server run by another program than
jackd, the metadata database that every JACK client of the user shares).
"""

import ctypes
import ctypes.util
import errno
import os
import stat
import struct
import sys
import time

SHM = "/dev/shm"
REGISTRY = os.path.join(SHM, "jack-shm-registry")
MAGIC = 0x4A41434B  # "JACK"
SEMAPHORE_KEY = 0x282929
POSIX_SHM = 1
HEADER = struct.Struct("<IHHiIII")  # magic, protocol, pad, type, size, header length, entry length
SERVERS = 8
LEFTOVER_AGE = 60.0  # seconds: younger files may be a starting server's
LOCK_WAIT = 5.0


def say(text):
    print("jack cleanup: " + text, file=sys.stderr)


def alive(pid):
    if pid <= 0:
        return False
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        return True
    return True


class RegistryLock:
    """JACK's registry lock, taken the way its library takes it (semop with
    SEM_UNDO on the semaphore of its key), waited for LOCK_WAIT at most."""

    class SemBuf(ctypes.Structure):
        _fields_ = [("sem_num", ctypes.c_ushort), ("sem_op", ctypes.c_short), ("sem_flg", ctypes.c_short)]

    class TimeSpec(ctypes.Structure):
        _fields_ = [("tv_sec", ctypes.c_long), ("tv_nsec", ctypes.c_long)]

    SEM_UNDO = 0x1000

    def __init__(self):
        self.libc = ctypes.CDLL(ctypes.util.find_library("c") or "libc.so.6", use_errno=True)
        self.id = self.libc.semget(SEMAPHORE_KEY, 0, 0)
        self.held = False

    def _op(self, value, wait):
        buf = self.SemBuf(0, value, self.SEM_UNDO)
        timeout = self.TimeSpec(int(wait), int((wait - int(wait)) * 1e9))
        return self.libc.semtimedop(self.id, ctypes.byref(buf), 1, ctypes.byref(timeout)) == 0

    def __enter__(self):
        # No semaphore: no JACK library made the registry's lock yet.
        if self.id != -1:
            self.held = self._op(-1, LOCK_WAIT)
            if not self.held:
                raise OSError(ctypes.get_errno(), "JACK's registry lock was not given within %g s" % LOCK_WAIT)
        return self

    def __exit__(self, *exc):
        if self.held:
            self._op(1, LOCK_WAIT)
            self.held = False


def text_of(raw):
    return raw.split(b"\0", 1)[0].decode("utf-8", "replace")


def clean_registry(uid, only=None):
    """The names of the live servers of the user, and the segment names the
    registry holds for live processes; frees the rest (with `only`, a
    server's name: that server's entry and the segments its process
    allocated, once the process is gone)."""
    live_servers, live_segments = set(), set()
    if not os.path.exists(REGISTRY):
        return live_servers, live_segments
    prefix = "jack-%d:" % uid
    with RegistryLock():
        fd = os.open(REGISTRY, os.O_RDWR)
        try:
            data = bytearray(os.pread(fd, os.fstat(fd).st_size, 0))
            if len(data) < HEADER.size:
                return live_servers, live_segments
            magic, _, _, kind, size, header_length, entry_length = HEADER.unpack_from(data, 0)
            server_length = (header_length - HEADER.size) // SERVERS
            if (magic != MAGIC or kind != POSIX_SHM or size > len(data) or server_length < 8
                    or entry_length < 16 or header_length > size):
                say("%s is of a form this script does not know; nothing changed" % REGISTRY)
                return live_servers, live_segments
            changed = False
            gone = set()  # the processes of the entries freed
            for i in range(SERVERS):
                at = HEADER.size + i * server_length
                pid, = struct.unpack_from("<i", data, at)
                name = text_of(data[at + 4:at + server_length])
                if pid == 0 or not name.startswith(prefix):
                    continue
                server = name[len(prefix):].rstrip(":")
                if alive(pid):
                    live_servers.add(server)
                    continue
                if only is not None and server != only:
                    continue
                gone.add(pid)
                data[at:at + server_length] = bytes(server_length)
                changed = True
                say("freed the registry entry of server %s (process %d is gone)" % (server, pid))
            segment_prefix = "/jack-%d-" % uid
            for at in range(header_length, size - entry_length + 1, entry_length):
                allocator, length = struct.unpack_from("<iI", data, at + 4)
                segment = text_of(data[at + 12:at + entry_length])
                if allocator == 0 or not segment:
                    continue
                if alive(allocator):
                    live_segments.add(segment)
                    continue
                if only is not None and allocator not in gone:
                    continue
                if not segment.startswith(segment_prefix) or "/" in segment[1:]:
                    continue  # another user's, or no name of JACK's
                try:
                    os.unlink(SHM + segment)
                    say("removed the segment %s of %d bytes (process %d is gone)" % (segment, length, allocator))
                except FileNotFoundError:
                    pass
                data[at + 4:at + entry_length] = bytes(entry_length - 4)
                changed = True
            if changed:
                os.pwrite(fd, bytes(data[:size]), 0)
        finally:
            os.close(fd)
    return live_servers, live_segments


def clean_files(uid, live_servers, live_segments):
    now = time.time()
    segment_prefix = "jack-%d-" % uid
    semaphore_prefix = "jack_sem.%d_" % uid
    uid_part = "_%d_" % uid
    for name in os.listdir(SHM):
        path = os.path.join(SHM, name)
        try:
            info = os.lstat(path)
        except FileNotFoundError:
            continue
        if info.st_uid != uid or now - info.st_mtime < LEFTOVER_AGE:
            continue
        leftover = False
        if name.startswith(segment_prefix) and name[len(segment_prefix):].isdigit():
            # A segment no live process's registry row names.
            leftover = "/" + name not in live_segments and os.path.exists(REGISTRY)
        elif name.startswith(semaphore_prefix) and stat.S_ISREG(info.st_mode):
            rest = name[len(semaphore_prefix):]
            leftover = not any(rest.startswith(server + "_") for server in live_servers)
        elif name.startswith("jack_") and stat.S_ISSOCK(info.st_mode) and uid_part in name:
            # A server's socket, or a client's handshake socket (which lasts
            # a moment): jack_<name>_<uid>_<n>.
            rest = name[len("jack_"):]
            leftover = not any(rest.startswith(server + uid_part) for server in live_servers)
        if not leftover:
            continue
        try:
            os.unlink(path)
            say("removed %s, left by a JACK server that is not running" % path)
        except OSError as error:
            if error.errno != errno.ENOENT:
                say("cannot remove %s: %s" % (path, error.strerror))


def clean_server_files(uid, server):
    """The semaphore files and sockets JACK names after the server, which is
    not running: jack_sem.<uid>_<server>_<client> and jack_<server>_<uid>_<n>."""
    semaphores = "jack_sem.%d_%s_" % (uid, server)
    sockets = "jack_%s_%d_" % (server, uid)
    for name in os.listdir(SHM):
        path = os.path.join(SHM, name)
        try:
            info = os.lstat(path)
        except FileNotFoundError:
            continue
        if info.st_uid != uid:
            continue
        if not ((name.startswith(semaphores) and stat.S_ISREG(info.st_mode))
                or (name.startswith(sockets) and name[len(sockets):].isdigit() and stat.S_ISSOCK(info.st_mode))):
            continue
        try:
            os.unlink(path)
            say("removed %s, left by the JACK server %s" % (path, server))
        except OSError as error:
            if error.errno != errno.ENOENT:
                say("cannot remove %s: %s" % (path, error.strerror))


def main(arguments):
    if not os.path.isdir(SHM):
        return 0
    only = None
    if arguments[:1] == ["--server"] and len(arguments) == 2 and arguments[1] and "/" not in arguments[1]:
        only = arguments[1]
    elif arguments:
        say("usage: jack_cleanup.py [--server NAME]")
        return 2
    uid = os.getuid()
    try:
        live_servers, live_segments = clean_registry(uid, only)
    except OSError as error:
        say("the registry %s was left as it is: %s" % (REGISTRY, error.strerror or error))
        return 1
    if only is None:
        clean_files(uid, live_servers, live_segments)
    elif only not in live_servers:
        clean_server_files(uid, only)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
