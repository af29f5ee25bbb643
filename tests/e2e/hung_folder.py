#!/usr/bin/env python3
"""A picture folder whose file reads never finish, as on a network share gone quiet.

Usage: hung_folder.py MOUNTPOINT LOG

Mounts a read-only file system at MOUNTPOINT that holds one regular file, x.jpg. Listing the
folder and opening the file answer at once; a read of it is never answered, except when the
reader is interrupted (a signal, its process ending), as a network file system's reads are.
Each read asked for is logged to LOG as a line "read". Speaks the kernel's FUSE protocol
straight over /dev/fuse (no library); needs root. Runs until the file system is unmounted.
Prints "ready" on standard output once mounted; exits 77 when it cannot mount.
"""
import ctypes
import errno
import os
import struct
import sys

FUSE_LOOKUP, FUSE_FORGET, FUSE_GETATTR = 1, 2, 3
FUSE_OPEN, FUSE_READ, FUSE_RELEASE, FUSE_FLUSH = 14, 15, 18, 25
FUSE_INIT, FUSE_OPENDIR, FUSE_READDIR, FUSE_RELEASEDIR = 26, 27, 28, 29
FUSE_INTERRUPT, FUSE_DESTROY, FUSE_BATCH_FORGET = 36, 38, 42
NO_REPLY = {FUSE_FORGET, FUSE_BATCH_FORGET}

ROOT, FILE = 1, 2
FILE_NAME = b"x.jpg"
FILE_SIZE = 4096
IN_HEADER = struct.Struct("<IIQQIIII")  # len, opcode, unique, nodeid, uid, gid, pid, padding
OUT_HEADER = struct.Struct("<IiQ")      # len, error, unique


def attr(node):
    mode, size, nlink = (0o40555, 0, 2) if node == ROOT else (0o100444, FILE_SIZE, 1)
    # ino, size, blocks, atime, mtime, ctime, their nanoseconds, mode, nlink, uid, gid, rdev,
    # blksize, flags
    return struct.pack("<QQQQQQIIIIIIIIII", node, size, (size + 511) // 512, 0, 0, 0, 0, 0, 0,
                       mode, nlink, 0, 0, 0, 4096, 0)


def dirent(node, offset, name, kind):
    entry = struct.pack("<QQII", node, offset, len(name), kind) + name
    return entry + b"\0" * (-len(entry) % 8)


def mount(fd, mountpoint):
    libc = ctypes.CDLL(None, use_errno=True)
    options = f"fd={fd},rootmode=40000,user_id=0,group_id=0,allow_other".encode()
    ms_nosuid, ms_nodev, ms_rdonly = 2, 4, 1
    return libc.mount(b"hung_folder", mountpoint.encode(), b"fuse.hung_folder",
                      ms_nosuid | ms_nodev | ms_rdonly, options) == 0


def main():
    mountpoint, log_path = sys.argv[1], sys.argv[2]
    try:
        fd = os.open("/dev/fuse", os.O_RDWR)
    except OSError as error:
        print(f"no /dev/fuse: {error}", file=sys.stderr)
        return 77
    if not mount(fd, mountpoint):
        print(f"mount failed: {os.strerror(ctypes.get_errno())}", file=sys.stderr)
        return 77
    print("ready", flush=True)
    log = open(log_path, "a", buffering=1)
    pending_reads = set()

    def reply(unique, error=0, payload=b""):
        try:
            os.write(fd, OUT_HEADER.pack(OUT_HEADER.size + len(payload), -error, unique) + payload)
        except OSError:
            pass  # the request was interrupted meanwhile: the kernel no longer wants it

    while True:
        try:
            request = os.read(fd, 1 << 20)
        except OSError as error:
            if error.errno in (errno.EINTR, errno.EAGAIN, errno.ENOENT):
                continue
            return 0  # ENODEV: unmounted
        _, opcode, unique, node, _, _, _, _ = IN_HEADER.unpack_from(request)
        body = request[IN_HEADER.size:]
        if opcode in NO_REPLY:
            continue
        if opcode == FUSE_INIT:
            major, minor, readahead = struct.unpack_from("<III", body)
            reply(unique, payload=struct.pack("<IIIIHHIIHHI7I", 7, min(minor, 31), readahead, 0,
                                              16, 12, 65536, 1, 0, 0, 0, *([0] * 7)))
        elif opcode == FUSE_GETATTR:
            reply(unique, payload=struct.pack("<QII", 3600, 0, 0) + attr(node))
        elif opcode == FUSE_LOOKUP:
            if node == ROOT and body.rstrip(b"\0") == FILE_NAME:
                reply(unique, payload=struct.pack("<QQQQII", FILE, 0, 3600, 3600, 0, 0) +
                      attr(FILE))
            else:
                reply(unique, errno.ENOENT)
        elif opcode in (FUSE_OPEN, FUSE_OPENDIR):
            direct_io = 1 if opcode == FUSE_OPEN else 0
            reply(unique, payload=struct.pack("<QII", 0, direct_io, 0))
        elif opcode == FUSE_READDIR:
            offset, size = struct.unpack_from("<QQI", body)[1:]
            entries = [dirent(ROOT, 1, b".", 4), dirent(ROOT, 2, b"..", 4),
                       dirent(FILE, 3, FILE_NAME, 8)]
            reply(unique, payload=b"".join(entries[offset:])[:size])
        elif opcode == FUSE_READ:
            pending_reads.add(unique)  # never answered
            log.write("read\n")
        elif opcode == FUSE_INTERRUPT:
            (interrupted,) = struct.unpack_from("<Q", body)
            if interrupted in pending_reads:
                pending_reads.discard(interrupted)
                reply(interrupted, errno.EINTR)
        elif opcode in (FUSE_RELEASE, FUSE_RELEASEDIR, FUSE_FLUSH):
            reply(unique)
        elif opcode == FUSE_DESTROY:
            reply(unique)
            return 0
        else:
            reply(unique, errno.ENOSYS)


if __name__ == "__main__":
    sys.exit(main())
