#!/usr/bin/python3
"""radlink's packet interface against pyrad, an independent RADIUS codec.

Both directions are checked with exact values:
  * datagrams radlink encodes are decoded by pyrad: every attribute type of
    the dictionary (text, string, integer, address, vendor-specific with the
    standard layout), the hidden User-Password (recovered by pyrad for
    lengths 1, 15, 16, 17 and 128) and the Accounting-Request authenticator;
  * datagrams pyrad encodes are decoded by radlink, vendor-specific ones
    included;
  * the Response Authenticator radlink computes for a reply equals pyrad's,
    and so does the whole reply datagram;
  * the RFC 2865 section 7.1 exchange: the request decodes field by field
    and radlink's reply reproduces the RFC's reply octets;
  * the Message-Authenticator (RFC 3579 section 3.2) of an Access-Request,
    an Accounting-Request and a reply equals what Python's hmac and hashlib
    compute, octet for octet, and Pak_CheckReply accepts a reply signed by
    Python and refuses it once tampered with.

radlink is driven through radlink-pak-tool (pak_tool.cpp), which uses only
the public header. Run with Debian's interpreter, which has pyrad:
    /usr/bin/python3 test_pyrad_interop.py --tool PATH/radlink-pak-tool [-v]
(or set RADLINK_PAK_TOOL instead of --tool).
"""
import hashlib
import hmac
import json
import os
import struct
import shlex
import subprocess
import sys
import unittest

from pyrad import packet as rp
from pyrad.dictionary import Dictionary

HERE = os.path.dirname(os.path.abspath(__file__))
OUR_DICTIONARY = os.path.join(HERE, "dictionary.conf")
PYRAD_DICTIONARY = Dictionary(os.path.join(HERE, "pyrad.dictionary"))
SECRET = "k1t-interop;secret"
TOOL = os.environ.get("RADLINK_PAK_TOOL")

# Attribute value types as Pak_GetAttr_ByIndex reports them (the order of
# the type words of dictionary.conf).
TEXT, STRING, INTEGER, ADDRESS, TIME = 1, 2, 3, 4, 5

CISCO, KIT = 9, 32473


# ---- driving radlink-pak-tool ------------------------------------------------

def run_tool(args, stdin=""):
    # A 32-bit build runs the tool under an emulator (qemu-i386).
    emulator = shlex.split(os.environ.get("RADLINK_PAK_TOOL_EMULATOR", ""))
    result = subprocess.run(emulator + [TOOL] + args, input=stdin.encode("utf-8"),
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
    if result.returncode != 0:
        raise AssertionError("radlink-pak-tool %s failed (%d): %s" % (
            args[0], result.returncode, result.stderr.decode("utf-8", "replace")))
    return result.stdout.decode("ascii").strip()


def our_encode(lines, secret=SECRET):
    """The datagram radlink makes from tool input lines."""
    return bytes.fromhex(run_tool(["encode", OUR_DICTIONARY, secret], "\n".join(lines) + "\n"))


def our_decode(datagram, secret=SECRET):
    """radlink's view of a datagram: code, id and the attribute list."""
    return json.loads(run_tool(["decode", OUR_DICTIONARY, secret, datagram.hex()]))


def our_reply(request, lines, secret=SECRET):
    """radlink's answer to a request datagram (code 2 unless a line says)."""
    return bytes.fromhex(run_tool(["reply", OUR_DICTIONARY, secret, request.hex()],
                                  "\n".join(lines) + "\n"))


def octets_of(text):
    """The octets behind a value text of the tool's JSON (\\u00XX escapes)."""
    return text.encode("latin-1")


def pyrad_packet(cls, datagram, secret=SECRET):
    return cls(secret=secret.encode(), dict=PYRAD_DICTIONARY, packet=datagram)


def attribute_octets(datagram):
    """(type, value octets) of each top-level attribute, read by hand."""
    out, pos = [], 20
    length = struct.unpack("!H", datagram[2:4])[0]
    while pos < length:
        code, size = datagram[pos], datagram[pos + 1]
        out.append((code, datagram[pos + 2:pos + size]))
        pos += size
    return out


def password_of_length(n):
    """A printable password of n characters, no two neighbours alike."""
    alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#%&()*+,-./:<=>?@[]^_{|}~"
    return "".join(alphabet[(i * 7 + n) % len(alphabet)] for i in range(n))


# ---- radlink encodes, pyrad decodes --------------------------------------------

class OurDatagramsDecodedByPyrad(unittest.TestCase):

    # (tool line, pyrad key, value pyrad must decode). Every attribute type
    # appears through the dictionary name (Pak_AddAttr_at_vt) and through the
    # typed adders. Repeated keys stay next to each other, as pyrad groups
    # values by key.
    CASES = [
        ("attr User-Name alice smith", "User-Name", "alice smith"),
        ("attr NAS-IP-Address 192.0.2.1", "NAS-IP-Address", "192.0.2.1"),
        ("attr NAS-Port 4294967295", "NAS-Port", 4294967295),
        ("attr Service-Type Framed-User", "Service-Type", "Framed-User"),
        ("int 6 0 0 1", "Service-Type", "Login-User"),
        ("addr 8 0 0 10.11.12.13", "Framed-IP-Address", "10.11.12.13"),
        ("attr State 0123", "State", b"0123"),
        ("octets 25 0 0 00ff10807f", "Class", b"\x00\xff\x10\x80\x7f"),
        ("attr Session-Timeout 3600", "Session-Timeout", 3600),
        ("text 18 0 0 Hello, \u00e9l\u00e8ve", "Reply-Message", "Hello, \u00e9l\u00e8ve"),
        ("attr Cisco-AVPair shell:priv-lvl=15", "Cisco-AVPair", "shell:priv-lvl=15"),
        ("text 26 9 1 ip:addr-pool=main", "Cisco-AVPair", "ip:addr-pool=main"),
        ("attr Kit-Level 42", "Kit-Level", 42),
        ("int 26 32473 1 7", "Kit-Level", 7),
        ("attr Kit-Gateway 10.1.2.3", "Kit-Gateway", "10.1.2.3"),
        ("addr 26 32473 2 172.16.0.254", "Kit-Gateway", "172.16.0.254"),
        ("attr Kit-Note a note with  two blanks", "Kit-Note", "a note with  two blanks"),
        ("octets 26 32473 4 00deadbeef", "Kit-Token", b"\x00\xde\xad\xbe\xef"),
    ]

    def expected_values(self):
        expected = {}
        for _, key, value in self.CASES:
            expected.setdefault(key, []).append(value)
        return expected

    def test_pyrad_decodes_every_attribute_of_an_access_request(self):
        datagram = our_encode(["code 1", "id 77"] + [line for line, _, _ in self.CASES])
        self.assertEqual(len(datagram), struct.unpack("!H", datagram[2:4])[0])
        packet = pyrad_packet(rp.AuthPacket, datagram)
        self.assertEqual(packet.code, rp.AccessRequest)
        self.assertEqual(packet.id, 77)
        expected = self.expected_values()
        for key, values in expected.items():
            with self.subTest(attribute=key):
                self.assertEqual(packet[key], values)
        # Nothing else: every key pyrad found is one of ours.
        self.assertEqual(sorted(packet.keys(), key=str), sorted(expected.keys(), key=str))
        # Each vendor attribute travels alone in its own Vendor-Specific
        # attribute with the standard layout: vendor id, type, length, value.
        for code, value in attribute_octets(datagram):
            if code == 26:
                vendor, vtype, vlen = struct.unpack("!LBB", value[:6])
                self.assertIn(vendor, (CISCO, KIT))
                self.assertEqual(vlen, len(value) - 4, "vendor length octet of %r" % value)

    def test_attribute_octets_equal_pyrads_encoding_of_the_same_values(self):
        datagram = our_encode(["code 1", "id 3"] + [line for line, _, _ in self.CASES])
        mirror = rp.AuthPacket(secret=SECRET.encode(), dict=PYRAD_DICTIONARY, id=3)
        for _, key, value in self.CASES:
            mirror.AddAttribute(key, value)
        self.assertEqual(datagram[20:].hex(), mirror._PktEncodeAttributes().hex())

    def test_pyrad_recovers_the_hidden_user_password(self):
        secrets = [SECRET, "s", "a much longer shared secret, 40 octets.."]
        for n in (1, 15, 16, 17, 31, 32, 33, 128):
            password = password_of_length(n)
            for via in ("attr User-Password ", "text 2 0 0 "):
                for secret in secrets:
                    with self.subTest(length=n, via=via.strip(), secret=secret):
                        datagram = our_encode(["code 1", "attr User-Name pw%d" % n, via + password],
                                              secret)
                        packet = pyrad_packet(rp.AuthPacket, datagram, secret)
                        hidden = packet[2][0]
                        self.assertEqual(len(hidden), 16 * ((n + 15) // 16))
                        if n >= 8:  # a shorter one may occur by chance
                            self.assertNotIn(password.encode(), datagram)
                        self.assertEqual(packet.PwDecrypt(hidden), password)
                        # The same octets pyrad hides with our authenticator.
                        self.assertEqual(hidden, packet.PwCrypt(password))
                        # The octets depend on the secret: with another one
                        # pyrad would hide the password differently.
                        other = pyrad_packet(rp.AuthPacket, datagram, secret + "x")
                        self.assertNotEqual(other.PwCrypt(password), hidden)

    def test_every_access_request_gets_a_fresh_authenticator(self):
        lines = ["code 1", "id 9", "attr User-Name alice", "attr User-Password alicepw"]
        first, second = our_encode(lines), our_encode(lines)
        self.assertNotEqual(first[4:20], second[4:20])
        self.assertNotEqual(first[4:20], bytes(16))
        for datagram in (first, second):
            packet = pyrad_packet(rp.AuthPacket, datagram)
            self.assertEqual(packet.PwDecrypt(packet[2][0]), "alicepw")

    ACCOUNTING = [
        ("attr Acct-Status-Type Start", "Acct-Status-Type", "Start"),
        ("attr Acct-Session-Id 4F2A-0001", "Acct-Session-Id", "4F2A-0001"),
        ("attr User-Name alice", "User-Name", "alice"),
        ("attr NAS-IP-Address 127.0.0.1", "NAS-IP-Address", "127.0.0.1"),
        ("int 5 0 0 7", "NAS-Port", 7),
        ("attr Acct-Delay-Time 0", "Acct-Delay-Time", 0),
        ("int 55 0 0 1700000000", "Event-Timestamp", 1700000000),
        ("attr Cisco-AVPair connect-progress=Call Up", "Cisco-AVPair", "connect-progress=Call Up"),
        ("attr Kit-Level 3", "Kit-Level", 3),
    ]

    def test_pyrad_accepts_our_accounting_request_authenticator(self):
        for status in ("Start", "Stop"):
            for ident in (0, 1, 200, 255):
                with self.subTest(status=status, id=ident):
                    lines = ["code 4", "id %d" % ident] + [
                        line.replace("Start", status) for line, _, _ in self.ACCOUNTING]
                    datagram = our_encode(lines)
                    packet = pyrad_packet(rp.AcctPacket, datagram)
                    self.assertEqual(packet.code, rp.AccountingRequest)
                    self.assertEqual(packet.id, ident)
                    self.assertTrue(packet.VerifyAcctRequest())
                    for _, key, value in self.ACCOUNTING:
                        want = status if key == "Acct-Status-Type" else value
                        self.assertEqual(packet[key], [want], key)
                    # Byte for byte what pyrad sends for the same request.
                    mirror = rp.AcctPacket(secret=SECRET.encode(), dict=PYRAD_DICTIONARY, id=ident)
                    for _, key, value in self.ACCOUNTING:
                        mirror.AddAttribute(key, status if key == "Acct-Status-Type" else value)
                    self.assertEqual(datagram.hex(), mirror.RequestPacket().hex())
                    # The check is real: another secret or one changed octet fails it.
                    self.assertFalse(pyrad_packet(rp.AcctPacket, datagram, SECRET + "!").VerifyAcctRequest())
                    tampered = bytearray(datagram)
                    tampered[-1] ^= 0x01
                    self.assertFalse(pyrad_packet(rp.AcctPacket, bytes(tampered)).VerifyAcctRequest())

    def test_accounting_request_without_attributes(self):
        datagram = our_encode(["code 4", "id 12"])
        self.assertEqual(len(datagram), 20)
        self.assertEqual(datagram.hex(),
                         rp.AcctPacket(secret=SECRET.encode(), dict=PYRAD_DICTIONARY,
                                       id=12).RequestPacket().hex())
        self.assertTrue(pyrad_packet(rp.AcctPacket, datagram).VerifyAcctRequest())


# ---- pyrad encodes, radlink decodes --------------------------------------------

class PyradDatagramsDecodedByUs(unittest.TestCase):

    def assert_attributes(self, decoded, expected):
        """expected: (code, vendor, vtype, type, name, value octets or None,
        data octets). value None: the value text is not compared (time).
        The value text is a C string: octets of a string value are given
        up to their first zero octet (data has them all)."""
        self.assertEqual(len(decoded["attrs"]), len(expected), decoded["attrs"])
        for index, (got, want) in enumerate(zip(decoded["attrs"], expected)):
            code, vendor, vtype, vtype_kind, name, value, data = want
            with self.subTest(index=index, name=name):
                self.assertEqual(got["code"], code)
                if code == 26:
                    self.assertEqual((got["vendor"], got["vtype"]), (vendor, vtype))
                self.assertEqual(got["type"], vtype_kind)
                self.assertEqual(got["name"], name)
                if vtype_kind == INTEGER:
                    self.assertEqual(got["number"], struct.unpack("!L", data)[0])
                    self.assertEqual(bytes.fromhex(got["data"]), struct.pack("=L", got["number"]))
                else:
                    self.assertEqual(bytes.fromhex(got["data"]), data)
                if value is not None:
                    self.assertEqual(octets_of(got["value"]), value.split(b"\0")[0])

    def test_access_request_from_pyrad(self):
        for ident in (0, 1, 128, 255):
            with self.subTest(id=ident):
                request = rp.AuthPacket(secret=SECRET.encode(), dict=PYRAD_DICTIONARY, id=ident)
                request.AddAttribute("User-Name", "bob")
                request[2] = [request.PwCrypt("a 17 octet secret")]
                request.AddAttribute("NAS-IP-Address", "192.168.1.16")
                request.AddAttribute("NAS-Port", 3)
                request.AddAttribute("Service-Type", "Login-User")
                request.AddAttribute("Class", b"\x00\x01\xfe\xff")
                request.AddAttribute("Cisco-AVPair", "shell:priv-lvl=15")
                request.AddAttribute("Cisco-AVPair", "ip:dns-servers=10.0.0.53")
                request.AddAttribute("Kit-Level", 65536)
                request.AddAttribute("Kit-Gateway", "10.255.0.1")
                request.AddAttribute("Kit-Note", "note")
                request.AddAttribute("Kit-Token", b"\x01\x00\x02")
                datagram = request.RequestPacket()
                decoded = our_decode(datagram)
                self.assertEqual((decoded["code"], decoded["id"]), (1, ident))
                self.assertEqual(decoded["authenticator"], request.authenticator.hex())
                self.assert_attributes(decoded, [
                    (1, 0, 0, TEXT, "User-Name", b"bob", b"bob"),
                    (2, 0, 0, STRING, "User-Password", request[2][0], request[2][0]),
                    (4, 0, 0, ADDRESS, "NAS-IP-Address", b"192.168.1.16", bytes([192, 168, 1, 16])),
                    (5, 0, 0, INTEGER, "NAS-Port", b"3", struct.pack("!L", 3)),
                    (6, 0, 0, INTEGER, "Service-Type", b"Login-User", struct.pack("!L", 1)),
                    (25, 0, 0, STRING, "Class", b"\x00\x01\xfe\xff", b"\x00\x01\xfe\xff"),
                    (26, CISCO, 1, TEXT, "Cisco-AVPair", b"shell:priv-lvl=15", b"shell:priv-lvl=15"),
                    (26, CISCO, 1, TEXT, "Cisco-AVPair", b"ip:dns-servers=10.0.0.53",
                     b"ip:dns-servers=10.0.0.53"),
                    (26, KIT, 1, INTEGER, "Kit-Level", b"65536", struct.pack("!L", 65536)),
                    (26, KIT, 2, ADDRESS, "Kit-Gateway", b"10.255.0.1", bytes([10, 255, 0, 1])),
                    (26, KIT, 3, TEXT, "Kit-Note", b"note", b"note"),
                    (26, KIT, 4, STRING, "Kit-Token", b"\x01\x00\x02", b"\x01\x00\x02"),
                ])

    def test_accounting_request_from_pyrad(self):
        request = rp.AcctPacket(secret=SECRET.encode(), dict=PYRAD_DICTIONARY, id=201)
        request.AddAttribute("Acct-Status-Type", "Stop")
        request.AddAttribute("Acct-Session-Id", "4F2A-0001")
        request.AddAttribute("User-Name", "alice")
        request.AddAttribute("Event-Timestamp", 1700000123)
        request.AddAttribute("Acct-Delay-Time", 2)
        request.AddAttribute("Cisco-AVPair", "disc-cause-ext=1020")
        datagram = request.RequestPacket()
        decoded = our_decode(datagram)
        self.assertEqual((decoded["code"], decoded["id"]), (4, 201))
        self.assertEqual(decoded["authenticator"], request.authenticator.hex())
        self.assert_attributes(decoded, [
            (40, 0, 0, INTEGER, "Acct-Status-Type", b"Stop", struct.pack("!L", 2)),
            (44, 0, 0, TEXT, "Acct-Session-Id", b"4F2A-0001", b"4F2A-0001"),
            (1, 0, 0, TEXT, "User-Name", b"alice", b"alice"),
            (55, 0, 0, TIME, "Event-Timestamp", None, struct.pack("!L", 1700000123)),
            (41, 0, 0, INTEGER, "Acct-Delay-Time", b"2", struct.pack("!L", 2)),
            (26, CISCO, 1, TEXT, "Cisco-AVPair", b"disc-cause-ext=1020", b"disc-cause-ext=1020"),
        ])

    def test_access_accept_from_pyrad(self):
        request = rp.AuthPacket(secret=SECRET.encode(), dict=PYRAD_DICTIONARY, id=42)
        request.AddAttribute("User-Name", "alice")
        request.RequestPacket()
        answer = request.CreateReply()
        answer.code = rp.AccessAccept
        answer.AddAttribute("Reply-Message", "Hello alice")
        answer.AddAttribute("Session-Timeout", 3600)
        answer.AddAttribute("Framed-IP-Address", "10.11.12.13")
        answer.AddAttribute("Cisco-AVPair", "shell:priv-lvl=15")
        datagram = answer.ReplyPacket()
        decoded = our_decode(datagram)
        self.assertEqual((decoded["code"], decoded["id"]), (2, 42))
        self.assertEqual(decoded["authenticator"], datagram[4:20].hex())
        self.assert_attributes(decoded, [
            (18, 0, 0, TEXT, "Reply-Message", b"Hello alice", b"Hello alice"),
            (27, 0, 0, INTEGER, "Session-Timeout", b"3600", struct.pack("!L", 3600)),
            (8, 0, 0, ADDRESS, "Framed-IP-Address", b"10.11.12.13", bytes([10, 11, 12, 13])),
            (26, CISCO, 1, TEXT, "Cisco-AVPair", b"shell:priv-lvl=15", b"shell:priv-lvl=15"),
        ])


# ---- Response Authenticator ------------------------------------------------------

class ResponseAuthenticatorMatchesPyrad(unittest.TestCase):

    def pyrad_request(self, kind, ident):
        """(datagram, pyrad class) of a request made by pyrad or by us."""
        if kind == "pyrad access":
            request = rp.AuthPacket(secret=SECRET.encode(), dict=PYRAD_DICTIONARY, id=ident)
            request.AddAttribute("User-Name", "alice")
            request[2] = [request.PwCrypt("alicepw")]
            request.AddAttribute("Cisco-AVPair", "shell:roles=admin")
            return request.RequestPacket(), rp.AuthPacket
        if kind == "pyrad accounting":
            request = rp.AcctPacket(secret=SECRET.encode(), dict=PYRAD_DICTIONARY, id=ident)
            request.AddAttribute("Acct-Status-Type", "Start")
            request.AddAttribute("Acct-Session-Id", "s-%d" % ident)
            return request.RequestPacket(), rp.AcctPacket
        if kind == "our access":
            return our_encode(["code 1", "id %d" % ident, "attr User-Name alice",
                               "attr User-Password alicepw"]), rp.AuthPacket
        if kind == "our accounting":
            return our_encode(["code 4", "id %d" % ident, "attr Acct-Status-Type Start",
                               "attr Acct-Session-Id s-%d" % ident]), rp.AcctPacket
        raise ValueError(kind)

    # (request, reply code, tool lines, the same attributes for pyrad)
    CASES = [
        ("pyrad access", 2, ["attr Reply-Message Hello alice", "attr Session-Timeout 3600",
                             "attr Framed-IP-Address 10.11.12.13",
                             "attr Cisco-AVPair shell:priv-lvl=15"],
         [("Reply-Message", "Hello alice"), ("Session-Timeout", 3600),
          ("Framed-IP-Address", "10.11.12.13"), ("Cisco-AVPair", "shell:priv-lvl=15")]),
        ("pyrad access", 3, [], []),
        ("pyrad access", 3, ["attr Reply-Message Wrong password"],
         [("Reply-Message", "Wrong password")]),
        ("our access", 2, ["attr Kit-Level 9", "addr 26 32473 2 10.0.0.1", "octets 25 0 0 c1a55e"],
         [("Kit-Level", 9), ("Kit-Gateway", "10.0.0.1"), ("Class", b"\xc1\xa5\x5e")]),
        ("our access", 3, [], []),
        ("pyrad accounting", 5, [], []),
        ("our accounting", 5, [], []),
        ("our accounting", 5, ["attr Reply-Message logged"], [("Reply-Message", "logged")]),
    ]

    def test_reply_datagram_equals_pyrads(self):
        for kind, code, lines, attributes in self.CASES:
            for ident in (0, 17, 255):
                with self.subTest(request=kind, code=code, attributes=lines, id=ident):
                    request, cls = self.pyrad_request(kind, ident)
                    ours = our_reply(request, ["code %d" % code] + lines)
                    parsed = pyrad_packet(cls, request)
                    mirror = parsed.CreateReply()
                    mirror.code = code
                    for key, value in attributes:
                        mirror.AddAttribute(key, value)
                    expected = mirror.ReplyPacket()
                    self.assertEqual(ours.hex(), expected.hex())
                    # pyrad, as a client, accepts it as the answer to its request.
                    answer = rp.Packet(secret=SECRET.encode(), dict=PYRAD_DICTIONARY, packet=ours)
                    self.assertTrue(parsed.VerifyReply(answer, ours))
                    # The authenticator depends on the secret and on the
                    # request's authenticator: both are checked for real.
                    self.assertNotEqual(our_reply(request, ["code %d" % code] + lines, SECRET + "2")[4:20],
                                        ours[4:20])
                    other = bytearray(request)
                    other[4] ^= 0xff
                    self.assertNotEqual(our_reply(bytes(other), ["code %d" % code] + lines)[4:20],
                                        ours[4:20])
                    self.assertFalse(pyrad_packet(cls, request, SECRET + "2").VerifyReply(answer, ours))


# ---- RFC 2865 section 7.1 ----------------------------------------------------------

class Rfc2865Example(unittest.TestCase):
    SECRET = "xyzzy5461"
    # [0] code 1, [1] id 0, [2:4) length 56, [4:20) Request Authenticator,
    # [20:26) User-Name "nemo", [26:44) User-Password (hidden "arctangent"),
    # [44:50) NAS-IP-Address 192.168.1.16, [50:56) NAS-Port 3
    REQUEST = bytes.fromhex(
        "01000038" "0f403f9473978057bd83d5cb98f4227a"
        "01066e656d6f"
        "02120dbe708d93d413ce3196e43f782a0aee"
        "0406c0a80110"
        "050600000003")
    # [0] code 2, [1] id 0, [2:4) length 38, [4:20) Response Authenticator,
    # Service-Type Login-User, Login-Service Telnet, Login-IP-Host 192.168.1.3
    REPLY = bytes.fromhex(
        "02000026" "86fe220e7624ba2a1005f6bf9b55e0b2"
        "060600000001" "0f0600000000" "0e06c0a80103")

    def test_request_decodes_field_by_field(self):
        decoded = our_decode(self.REQUEST, self.SECRET)
        self.assertEqual((decoded["code"], decoded["id"]), (1, 0))
        self.assertEqual(decoded["authenticator"], "0f403f9473978057bd83d5cb98f4227a")
        got = [(a["code"], a["name"], octets_of(a["value"]), bytes.fromhex(a["data"]))
               for a in decoded["attrs"]]
        hidden = bytes.fromhex("0dbe708d93d413ce3196e43f782a0aee")
        self.assertEqual(got, [
            (1, "User-Name", b"nemo", b"nemo"),
            (2, "User-Password", hidden, hidden),
            (4, "NAS-IP-Address", b"192.168.1.16", bytes([192, 168, 1, 16])),
            (5, "NAS-Port", b"3", struct.pack("=L", 3)),
        ])
        # pyrad agrees on the hidden password.
        packet = pyrad_packet(rp.AuthPacket, self.REQUEST, self.SECRET)
        self.assertEqual(packet.PwDecrypt(packet[2][0]), "arctangent")

    def test_our_reply_reproduces_the_rfc_octets(self):
        ours = our_reply(self.REQUEST, ["code 2", "attr Service-Type Login-User",
                                        "attr Login-Service Telnet", "attr Login-IP-Host 192.168.1.3"],
                         self.SECRET)
        self.assertEqual(ours.hex(), self.REPLY.hex())
        expected = hashlib.md5(self.REPLY[:4] + self.REQUEST[4:20] + self.REPLY[20:]
                               + self.SECRET.encode()).digest()
        self.assertEqual(ours[4:20], expected)

    def test_rfc_reply_decodes(self):
        decoded = our_decode(self.REPLY, self.SECRET)
        self.assertEqual((decoded["code"], decoded["id"]), (2, 0))
        self.assertEqual([(a["name"], a["value"]) for a in decoded["attrs"]], [
            ("Service-Type", "Login-User"), ("Login-Service", "Telnet"),
            ("Login-IP-Host", "192.168.1.3")])


# ---- Message-Authenticator (RFC 3579 section 3.2) --------------------------------

def hmac_md5(key, data):
    return hmac.new(key, data, hashlib.md5).digest()


def with_value(datagram, at, value):
    return datagram[:at] + value + datagram[at + 16:]


def our_check(request, reply, require):
    return int(run_tool(["check", OUR_DICTIONARY, SECRET, request.hex(), reply.hex(),
                         str(require)]))


class MessageAuthenticatorMatchesHmac(unittest.TestCase):
    KEY = SECRET.encode()

    def test_access_request(self):
        request = our_encode(["code 1", "id 9", "attr User-Name alice",
                              "attr User-Password alicepw", "message-authenticator"])
        # The attribute is put first: octets 20..37.
        self.assertEqual(request[20:22], bytes([80, 18]))
        zeroed = with_value(request, 22, bytes(16))
        self.assertEqual(request.hex(), with_value(request, 22, hmac_md5(self.KEY, zeroed)).hex())
        # The HMAC covers the Request Authenticator in the header.
        self.assertNotEqual(request[22:38], hmac_md5(self.KEY, zeroed[:4] + bytes(16) + zeroed[20:]))
        # pyrad reads the datagram with the attribute in it.
        self.assertEqual(pyrad_packet(rp.AuthPacket, request)["User-Name"], ["alice"])

    def test_accounting_request(self):
        request = our_encode(["code 4", "id 10", "attr Acct-Status-Type Start",
                              "attr Acct-Session-Id s-10", "message-authenticator"])
        self.assertEqual(request[20:22], bytes([80, 18]))
        # HMAC with 16 zero octets as authenticator, then the Accounting
        # authenticator over the datagram that carries the HMAC.
        zeroed = with_value(with_value(request, 4, bytes(16)), 22, bytes(16))
        signed = with_value(zeroed, 22, hmac_md5(self.KEY, zeroed))
        expected = with_value(signed, 4, hashlib.md5(signed + self.KEY).digest())
        self.assertEqual(request.hex(), expected.hex())

    def reply_of(self, request, code, attributes, signed=True):
        """A reply made here: (datagram, offset of the Message-Authenticator value)."""
        body = attributes
        if signed:
            body = bytes([80, 18]) + bytes(16) + attributes
        header = struct.pack("!BBH", code, request[1], 20 + len(body))
        reply = header + request[4:20] + body
        if signed:
            reply = with_value(reply, 22, hmac_md5(self.KEY, reply))
        return with_value(reply, 4, hashlib.md5(reply + self.KEY).digest())

    def test_reply(self):
        request = our_encode(["code 1", "id 11", "message-authenticator", "attr User-Name alice"])
        ours = our_reply(request, ["code 2", "message-authenticator",
                                   "attr Reply-Message Hello alice"])
        expected = self.reply_of(request, 2, bytes([18, 13]) + b"Hello alice")
        self.assertEqual(ours.hex(), expected.hex())
        self.assertEqual(our_check(request, ours, 1), 0)

    def test_check_reply_against_pythons_signature(self):
        request = our_encode(["code 1", "id 12", "message-authenticator", "attr User-Name alice"])
        message = bytes([18, 4]) + b"ok"
        signed = self.reply_of(request, 2, message)
        unsigned = self.reply_of(request, 2, message, signed=False)
        # A wrong HMAC under a valid Response Authenticator (as a forger who
        # beat MD5 would send it).
        bad = bytearray(signed)
        bad[30] ^= 1
        bad[4:20] = request[4:20]
        bad = with_value(bytes(bad), 4, hashlib.md5(bytes(bad) + self.KEY).digest())
        two = self.reply_of(request, 2, bytes([80, 18]) + bytes(16) + message)
        for reply, require, verdict in [(signed, 0, 0), (signed, 1, 0), (unsigned, 0, 0),
                                        (unsigned, 1, 1), (bad, 0, 1), (two, 0, 1)]:
            with self.subTest(reply=reply.hex(), require=require):
                self.assertEqual(our_check(request, reply, require), verdict)


def main():
    global TOOL
    argv = list(sys.argv)
    if "--tool" in argv:
        at = argv.index("--tool")
        TOOL = argv[at + 1]
        del argv[at:at + 2]
    if not TOOL or not os.access(TOOL, os.X_OK):
        sys.exit("radlink-pak-tool not given or not executable: use --tool PATH or RADLINK_PAK_TOOL")
    unittest.main(argv=argv)


if __name__ == "__main__":
    main()
