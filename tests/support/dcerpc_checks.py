"""Checks the Python DCE/RPC clients of the tests share.

A script imports it after putting tests/support on its path.
"""
from impacket.dcerpc.v5.rpcrt import DCERPCException


def expect_fault(dce, opnum, stub, name):
    """Calls opnum with stub and expects a fault whose text holds name."""
    dce.call(opnum, stub)
    try:
        dce.recv()
    except DCERPCException as error:
        if name not in str(error):
            raise AssertionError('expected %s, got %s' % (name, error))
        return
    raise AssertionError('expected fault %s' % name)


def check(label, condition):
    """Fails with label unless condition holds; otherwise prints one line."""
    if not condition:
        raise AssertionError(label)
    print('ok', label, flush=True)
