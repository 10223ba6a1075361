#!/usr/bin/python3
"""Drives IBiDiServer with impacket over loopback TCP, NDR encoded by hand.

Usage: impacket_bidi_client.py PORT PPD. The server's simulator serves
"Printer.Example" (the device's features, e-mail readiness and discovery
text are those of the ServeScenario configuration in impacket_bidi_test.cpp).
Several threads each open connections and call every procedure, checking
the answers, while others open and close; then malformed requests must
fault without harming the server. Prints "ok <check>" lines and exits
non-zero at the first failure.
"""
import os
import struct
import sys
import threading

from impacket.dcerpc.v5 import transport
from impacket.uuid import uuidtup_to_bin

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
from dcerpc_checks import check, expect_fault  # noqa: E402

IFACE = uuidtup_to_bin(('a4f1db00-ca47-1067-b31f-00dd010662da', '1.0'))

OPEN, CLOSE, REQUEST, GET_DATA, IS_CONNECTED, IS_CONNECTED_TO, \
    START_DISCOVER, DISCOVER, START_GET_PPD, GET_PPD = range(10)

PRINTER = 'Printer.Example'
FEATURES = [('*PageSize', 'Letter'), ('*MediaType', 'Thick')]
EMAIL = [('*BIDI_EmailReady', 'Yes')]
DISCOVERY = 'found=a/b/7'
NULL_HANDLE = b'\0' * 20

HAMMER_THREADS = 6
CHURN_THREADS = 3
ROUNDS = 15


# --- NDR, little-endian, as the interface's IDL lays it out -----------------

def pad4(data):
    return data + b'\0' * (-len(data) % 4)


def ndr_string(text):
    """[in, string] wide string: max count, offset, actual count, units."""
    units = (text + '\0').encode('utf-16-le')
    count = len(units) // 2
    return pad4(struct.pack('<LLL', count, 0, count) + units)


def ndr_long(value):
    return struct.pack('<l', value)


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, size):
        if self.at + size > len(self.data):
            raise AssertionError('answer too short')
        chunk = self.data[self.at:self.at + size]
        self.at += size
        return chunk

    def align4(self):
        self.take(-self.at % 4)

    def long(self):
        self.align4()
        return struct.unpack('<l', self.take(4))[0]

    def counted_array(self):
        """long count, unique pointer, conformant array of UTF-16 units."""
        count = self.long()
        referent = self.long()
        if referent == 0:
            return None
        if self.long() != count:
            raise AssertionError('array size differs from its count')
        return self.take(2 * count).decode('utf-16-le')

    def end(self):
        if self.at != len(self.data):
            raise AssertionError('answer has %d bytes too many' % (len(self.data) - self.at))


def parse_settings(text):
    """key NUL value NUL NUL per setting, then a final NUL."""
    if text is None:
        return None
    settings = []
    at = 0
    while text[at:at + 1] not in ('', '\0'):
        end = text.find('\0\0', text.index('\0', at) + 1)
        if end < 0:
            raise AssertionError('malformed settings text %r' % text)
        key, value = text[at:end].split('\0')
        settings.append((key, value))
        at = end + 2
    if text[at:] != '\0':
        raise AssertionError('settings text without its single final NUL: %r' % text)
    return settings


# --- calls -------------------------------------------------------------------

class Session:
    """One association, bound to IBiDiServer."""

    def __init__(self, port):
        rpctransport = transport.DCERPCTransportFactory('ncacn_ip_tcp:127.0.0.1[%d]' % port)
        rpctransport.set_connect_timeout(20)
        self.dce = rpctransport.get_dce_rpc()
        self.dce.connect()
        self.dce.bind(IFACE)

    def call(self, opnum, stub):
        self.dce.call(opnum, stub)
        return Reader(self.dce.recv())

    def long_call(self, opnum, stub):
        answer = self.call(opnum, stub)
        value = answer.long()
        answer.end()
        return value

    def array_call(self, opnum, stub):
        answer = self.call(opnum, stub)
        array = answer.counted_array()
        value = answer.long()
        answer.end()
        return value, array

    def open(self, ppd, address, vp=''):
        answer = self.call(OPEN, ndr_string(ppd) + ndr_string(address) + ndr_string(vp))
        handle = answer.take(20)
        answer.end()
        if handle == NULL_HANDLE:
            raise AssertionError('BiDiOpen answered a null handle')
        return handle

    def close(self, handle):
        answer = self.call(CLOSE, handle)
        closed = answer.take(20)
        answer.end()
        return closed

    def request(self, handle, mask):
        self.call(REQUEST, handle + ndr_long(mask)).end()

    def get_data(self, handle, mask):
        result, text = self.array_call(GET_DATA, handle + ndr_long(mask))
        return result, parse_settings(text)

    def is_connected(self, handle):
        return self.long_call(IS_CONNECTED, handle)

    def is_connected_to(self, handle, address):
        return self.long_call(IS_CONNECTED_TO, handle + ndr_string(address))

    def start_discover(self, handle, first, second, value):
        return self.long_call(START_DISCOVER,
                              handle + ndr_string(first) + ndr_string(second) + ndr_long(value))

    def discover(self, handle, first, second, value):
        return self.array_call(DISCOVER,
                               handle + ndr_string(first) + ndr_string(second) + ndr_long(value))

    def expect_fault(self, opnum, stub, name):
        expect_fault(self.dce, opnum, stub, name)


def expect(label, got, wanted):
    if got != wanted:
        raise AssertionError('%s: got %r, wanted %r' % (label, got, wanted))


# --- the scenario --------------------------------------------------------------

def hammer(port, ppd):
    """Own connection, data sets asked for again and again."""
    session = Session(port)
    handle = session.open(ppd, PRINTER)
    for _ in range(ROUNDS):
        expect('features', session.get_data(handle, 2), (1, FEATURES))
        session.request(handle, 4)
        expect('e-mail readiness', session.get_data(handle, 4), (1, EMAIL))
        expect('both data sets', session.get_data(handle, 6), (1, FEATURES + EMAIL))
        expect('connected', session.is_connected(handle), 1)
        expect('connected to, case ignored', session.is_connected_to(handle, PRINTER.upper()), 1)
        expect('connected to another', session.is_connected_to(handle, 'other'), 0)
    expect('closed handle', session.close(handle), NULL_HANDLE)


def churn(port, ppd):
    """Connections opened, used once and closed."""
    session = Session(port)
    for _ in range(ROUNDS):
        handle = session.open(ppd, PRINTER)
        expect('connected to', session.is_connected_to(handle, PRINTER.lower()), 1)
        expect('closed handle', session.close(handle), NULL_HANDLE)
        session.expect_fault(IS_CONNECTED, handle, 'nca_s_fault_context_mismatch')


def run_threads(port, ppd):
    errors = []

    def guarded(target):
        try:
            target(port, ppd)
        except Exception as error:  # reported once all threads ended
            errors.append('%s: %s' % (target.__name__, error))

    threads = [threading.Thread(target=guarded, args=(hammer,)) for _ in range(HAMMER_THREADS)]
    threads += [threading.Thread(target=guarded, args=(churn,)) for _ in range(CHURN_THREADS)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    if errors:
        raise AssertionError('; '.join(errors))


def bad_stubs(session, handle):
    good = handle + ndr_long(2)
    cases = [
        ('truncated handle', GET_DATA, handle[:12]),
        ('missing mask', GET_DATA, handle),
        ('string count beyond its size', IS_CONNECTED_TO,
         handle + struct.pack('<LLL', 2, 0, 3) + 'ab\0'.encode('utf-16-le') + b'\0\0'),
        ('string without its NUL', IS_CONNECTED_TO,
         handle + struct.pack('<LLL', 2, 0, 2) + 'ab'.encode('utf-16-le')),
        ('string units cut short', OPEN, struct.pack('<LLL', 1000, 0, 1000) + b'a\0' * 10),
        ('huge string count', OPEN, struct.pack('<LLL', 0x7fffffff, 0, 0x7fffffff)),
        ('empty stub', IS_CONNECTED, b''),
    ]
    for label, opnum, stub in cases:
        session.expect_fault(opnum, stub, 'rpc_x_bad_stub_data')
        check('bad stub faults: ' + label, True)
    session.expect_fault(10, good, 'nca_s_op_rng_error')
    check('unknown operation number faults', True)


def main():
    port = int(sys.argv[1])
    ppd = sys.argv[2]

    session = Session(port)
    handle = session.open(ppd, PRINTER)
    check('open and connect', session.is_connected(handle) == 1)
    expect('start discovery', session.start_discover(handle, 'a', 'b', 7), 1)
    expect('discovery', session.discover(handle, 'a', 'b', 7), (1, DISCOVERY))
    check('discovery', True)
    expect('defaults', session.get_data(handle, 8)[0], 1)
    expect('mask 0', session.get_data(handle, 0), (0, None))
    check('data sets', True)

    run_threads(port, ppd)
    check('%d threads on their own connections, %d opening and closing'
          % (HAMMER_THREADS, CHURN_THREADS), True)

    bad_stubs(session, handle)
    # The faulted association and the server go on serving.
    expect('features after faults', session.get_data(handle, 2), (1, FEATURES))
    other = Session(port)
    fresh = other.open(ppd, PRINTER)
    expect('new connection after faults', other.get_data(fresh, 6), (1, FEATURES + EMAIL))
    expect('close', other.close(fresh), NULL_HANDLE)
    expect('close', session.close(handle), NULL_HANDLE)
    check('server healthy after bad stubs', True)


if __name__ == '__main__':
    main()
