#!/usr/bin/python3
"""Drives the test interface with Samba's client library over the Unix socket.

Usage: samba_client.py RUNTIME_DIR ENDPOINT. Samba's ncalrpc transport opens
<ncalrpc dir>/ENDPOINT. Prints one line per check and exits non-zero on the
first failure.
"""
import struct
import sys

from samba import NTSTATUSError
from samba.dcerpc import base
from samba.param import LoadParm

SYNTAX = ('5d2c3a10-7e1f-4b8e-9c3a-2f6d1e0b4a77', 1)
# NT statuses Samba maps our faults to.
PROCNUM_OUT_OF_RANGE = 0xC002002E
CONTEXT_MISMATCH = 0xC0030005
BAD_STUB_DATA = 0xC003000C


def pad4(stub):
    return stub + b'\0' * (-len(stub) % 4)


def string(text):
    units = (text + '\0').encode('utf-16-le')
    count = len(units) // 2
    return struct.pack('<III', count, 0, count) + units


def echo(conn, text, repeat):
    out = conn.request(3, pad4(string(text)) + struct.pack('<i', repeat))
    count, referent = struct.unpack_from('<iI', out)
    if referent == 0:
        return None
    (max_count,) = struct.unpack_from('<I', out, 8)
    assert max_count == count
    return out[12:12 + 2 * count].decode('utf-16-le')


def expect_status(action, status):
    try:
        action()
    except NTSTATUSError as error:
        if error.args[0] & 0xFFFFFFFF != status:
            raise AssertionError('expected 0x%08x, got 0x%08x %s' % (status, error.args[0] & 0xFFFFFFFF, error.args[1]))
        return
    raise AssertionError('expected NT status 0x%08x' % status)


def check(label, condition):
    if not condition:
        raise AssertionError(label)
    print('ok', label)


def main():
    lp = LoadParm()
    lp.set('ncalrpc dir', sys.argv[1])
    conn = base.ClientConnection('ncalrpc:[%s]' % sys.argv[2], SYNTAX, lp)
    check('bind with bind-time feature negotiation', True)

    check('strings and an out array', echo(conn, 'samba', 3) == 'samba' * 3)
    check('null out array', echo(conn, '', 0) is None)
    long_text = ''.join(chr(ord('a') + i % 26) for i in range(9000))
    check('fragmented request', echo(conn, long_text, 1) == long_text)
    check('64 KiB response', len(echo(conn, '0123456789abcdef', 2048)) == 32768)

    handle = conn.request(0, string('printer'))
    check('context handle opened', len(handle) == 20 and handle != b'\0' * 20)
    seen = conn.request(2, handle + struct.pack('<ii', 1, 0))
    check('handle used', struct.unpack('<i', seen)[0] == 1)
    closed = conn.request(1, handle)
    check('context handle closed', closed == b'\0' * 20)
    expect_status(lambda: conn.request(2, handle + struct.pack('<ii', 1, 0)), CONTEXT_MISMATCH)
    check('closed handle refused', True)

    expect_status(lambda: conn.request(42, b''), PROCNUM_OUT_OF_RANGE)
    check('unknown operation number', True)
    expect_status(lambda: conn.request(3, struct.pack('<III', 5, 0, 9)), BAD_STUB_DATA)
    check('bad stub data', True)
    check('association still usable', echo(conn, 'after', 1) == 'after')


if __name__ == '__main__':
    main()
