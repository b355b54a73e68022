// The one RADIUS dictionary of the radlink tests and fuzz targets: standard
// attributes of every type (User-Password under a second name too), and
// vendors of each layout: one-octet vendor types with a length octet,
// four-octet types, layouts without a length octet, and a vendor without a
// declared layout.
#pragma once

namespace radlink_test {

inline constexpr char kTestDictionary[] =
    "# Test dictionary\n"
    "ATTRIBUTE User-Name 1 text\n"
    "ATTRIBUTE User-Password 2 string\n"
    "ATTRIBUTE Passwort 2 string\n"
    "ATTRIBUTE NAS-IP-Address 4 address\n"
    "ATTRIBUTE NAS-Port 5 integer\n"
    "ATTRIBUTE Service-Type 6 integer\n"
    "ATTRIBUTE Framed-IP-Address 8 address\n"
    "ATTRIBUTE Login-IP-Host 14 address\n"
    "ATTRIBUTE Login-Service 15 integer\n"
    "ATTRIBUTE Reply-Message 18 text\n"
    "ATTRIBUTE State 24 string\n"
    "ATTRIBUTE Class 25 string\n"
    "ATTRIBUTE Vendor-Specific 26 string\n"
    "ATTRIBUTE Session-Timeout 27 integer\n"
    "ATTRIBUTE Calling-Station-Id 31 text\n"
    "ATTRIBUTE NAS-Identifier 32 text\n"
    "ATTRIBUTE Acct-Status-Type 40 integer\n"
    "ATTRIBUTE Acct-Session-Id 44 text\n"
    "ATTRIBUTE Acct-Session-Time 46 integer\n"
    "ATTRIBUTE Event-Timestamp 55 time\n"
    "ATTRIBUTE NAS-Port-Type 61 integer\n"
    "VALUE Service-Type Login-User 1\n"
    "VALUE Service-Type Framed-User 2\n"
    "VALUE Login-Service Telnet 0\n"
    "VALUE Acct-Status-Type Start 1\n"
    "VALUE Acct-Status-Type Stop 2\n"
    "VALUE NAS-Port-Type Virtual 5\n"
    "VENDORTYPESIZE 9 1 standard\n"
    "VENDORATTR 9 Cisco-AVPair 1 text\n"
    "VENDORATTR 9 Cisco-Count 2 integer\n"
    "VENDORATTR 77 No-Layout 1 text\n"
    "VENDORTYPESIZE 32473 1 standard\n"
    "VENDORATTR 32473 Kit-Level 0x01 integer\n"
    "VENDORATTR 32473 Kit-Gateway 0x02 address\n"
    "VENDORATTR 32473 Kit-Note 3 text\n"
    "VENDORATTR 32473 Kit-Token 4 string\n"
    "VENDORATTR 32473 Kit-Since 5 time\n"
    "VENDORTYPESIZE 429 4 standard\n"
    "VENDORATTR 429 Wide-Level 1 integer\n"
    "VENDORATTR 429 Wide-Name 0x10000 text\n"
    "VENDORTYPESIZE 5567 1 custom\n"
    "VENDORATTR 5567 Bare-Level 1 integer\n"
    "VENDORATTR 5567 Bare-Name 2 text\n"
    "VENDORTYPESIZE 6527 4 custom\n"
    "VENDORATTR 6527 Bare-Wide 7 address\n";

}  // namespace radlink_test
