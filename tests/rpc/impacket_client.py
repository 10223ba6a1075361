#!/usr/bin/python3
"""Drives the test interface with impacket over loopback TCP.

Usage: impacket_client.py PORT. Prints one line per check and exits non-zero
on the first failure.
"""
import os
import sys

from impacket.dcerpc.v5 import transport
from impacket.dcerpc.v5.dtypes import LONG, WSTR
from impacket.dcerpc.v5.ndr import NDRCALL, NDRPOINTER, NDRSTRUCT, NDRUniConformantArray
from impacket.dcerpc.v5.rpcrt import DCERPCException
from impacket.uuid import uuidtup_to_bin

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
from dcerpc_checks import check, expect_fault  # noqa: E402

IFACE = uuidtup_to_bin(('5d2c3a10-7e1f-4b8e-9c3a-2f6d1e0b4a77', '1.0'))
NDR64 = ('71710533-beba-4937-8319-b5dbef9ccc36', '1.0')


class HANDLE(NDRSTRUCT):
    structure = (('attributes', '<L'), ('uuid', '16s'))


class UNITS(NDRUniConformantArray):
    item = '<H'  # impacket's WCHAR is a string type


class PUNITS(NDRPOINTER):
    referent = (('Data', UNITS),)


class Open(NDRCALL):
    opnum = 0
    structure = (('name', WSTR),)


class OpenResponse(NDRCALL):
    structure = (('handle', HANDLE),)


class Close(NDRCALL):
    opnum = 1
    structure = (('handle', HANDLE),)


class CloseResponse(NDRCALL):
    structure = (('handle', HANDLE),)


class Hold(NDRCALL):
    opnum = 2
    structure = (('handle', HANDLE), ('want', LONG), ('timeout', LONG))


class HoldResponse(NDRCALL):
    structure = (('seen', LONG),)


class Echo(NDRCALL):
    opnum = 3
    structure = (('text', WSTR), ('repeat', LONG))


class EchoResponse(NDRCALL):
    structure = (('count', LONG), ('units', PUNITS), ('ret', LONG))


def connect(port, frag=0):
    rpctransport = transport.DCERPCTransportFactory('ncacn_ip_tcp:127.0.0.1[%d]' % port)
    rpctransport.set_connect_timeout(20)
    dce = rpctransport.get_dce_rpc()
    dce.set_max_fragment_size(frag)
    dce.connect()
    return dce


def call(dce, request, response_class):
    # checkError=False: a non-zero last word is data here, not an error code.
    return dce.request(request, checkError=False) if response_class is None else \
        response_class(dce.request(request, checkError=False).getData())


def wstr(text):
    # impacket's WSTR sends exactly what it is given: add the NUL.
    return text + '\0'


def main():
    port = int(sys.argv[1])

    dce = connect(port)
    dce.bind(IFACE)
    check('bind', True)

    request = Echo()
    request['text'] = wstr('impacket \u00e9t\u00e9')
    request['repeat'] = 2
    response = call(dce, request, EchoResponse)
    units = ''.join(chr(u) for u in response['units'])
    check('strings and an out array', units == 'impacket \u00e9t\u00e9' * 2 and response['ret'] == len(units))

    request = Open()
    request['name'] = wstr('printer')
    handle = call(dce, request, OpenResponse)['handle']
    check('context handle opened', handle['uuid'] != b'\0' * 16)
    request = Hold()
    request['handle'] = handle
    request['want'] = 1
    request['timeout'] = 0
    check('handle used', call(dce, request, HoldResponse)['seen'] == 1)
    request = Close()
    request['handle'] = handle
    closed = call(dce, request, CloseResponse)['handle']
    check('context handle closed', closed['attributes'] == 0 and closed['uuid'] == b'\0' * 16)
    request = Hold()
    request['handle'] = handle
    request['want'] = 1
    request['timeout'] = 0
    expect_fault(dce, 2, request.getData(), 'nca_s_fault_context_mismatch')
    check('closed handle refused', True)

    expect_fault(dce, 42, b'', 'nca_s_op_rng_error')
    check('unknown operation number', True)
    expect_fault(dce, 3, b'\x05\x00\x00\x00\x00\x00\x00\x00\x09\x00\x00\x00', 'rpc_x_bad_stub_data')
    check('bad stub data', True)

    # Eight-byte fragments with impacket's garbage padding in between.
    small = connect(port, frag=8)
    small.bind(IFACE)
    request = Echo()
    request['text'] = wstr('fragmented request ' * 20)
    request['repeat'] = 1
    response = call(small, request, EchoResponse)
    check('fragmented request', ''.join(chr(u) for u in response['units']) == 'fragmented request ' * 20)
    request['text'] = wstr('x' * 16)
    request['repeat'] = 1024
    response = call(small, request, EchoResponse)
    check('fragmented response', len(response['units']) == 16384)

    other = small.alter_ctx(IFACE)
    request = Echo()
    request['text'] = wstr('alter')
    request['repeat'] = 1
    check('alter_context', call(other, request, EchoResponse)['ret'] == 5)

    ndr64 = connect(port)
    try:
        ndr64.bind(IFACE, transfer_syntax=NDR64)
    except DCERPCException as error:
        check('NDR64 proposal rejected', 'proposed_transfer_syntaxes_not_supported' in str(error))
    else:
        raise AssertionError('NDR64 bind accepted')
    # The association survives the rejection: NDR still binds on it.
    ndr64.alter_ctx(IFACE)
    check('NDR after NDR64 rejection', True)


if __name__ == '__main__':
    main()
