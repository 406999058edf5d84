// libFuzzer target for the address parsers.
//
// Feeds the input bytes as one text to every parser: IPv4Address,
// IPv6Address and MACAddress assign, the IPAddress constructor and Unpack
// from a STRING node. Where a parse succeeds, the printed text must parse
// again to the same bytes; where it fails, the target must be unchanged.
// The IPv6 target lives alone on the heap, so a write past its sixteen
// bytes lands in AddressSanitizer's redzone.
//
// Build: clang++ -std=c++17 -fsanitize=fuzzer,address -I/work/main
//        fuzz/address_fuzz.cpp <communication and rpc sources or libraries>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "communication/IPAddress.h"
#include "communication/IPv4Address.h"
#include "communication/IPv6Address.h"
#include "communication/MACAddress.h"
#include "rpc/RecursiveAttribute.h"

namespace {

using Orvanta::IPAddress;
using Orvanta::IPv4Address;
using Orvanta::IPv6Address;
using Orvanta::MACAddress;
using Orvanta::RPC::RecursiveAttribute;

[[noreturn]] void Fail() { std::abort(); }

void Check(bool condition) {
    if (!condition) Fail();
}

void FuzzIPv4(const std::string& text) {
    const IPv4Address sentinel = IPv4Address::FromString("9.8.7.6");
    auto a = std::make_unique<IPv4Address>(sentinel);
    const bool ok = a->assign(text);
    Check(IPv4Address::IsValidAddress(text) == ok);
    if (!ok) {
        Check(*a == sentinel);
        return;
    }
    IPv4Address again;
    Check(again.assign(a->toString()));
    Check(again.bytes() == a->bytes());
    Check(a->toIPAddress() == IPAddress(a->toString()));
}

void FuzzIPv6(const std::string& text) {
    const IPv6Address sentinel = IPv6Address::FromString("9:8:7:6:5:4:3:2");
    auto a = std::make_unique<IPv6Address>(sentinel);
    bool ok = false;
    try {
        ok = a->assign(text);
    } catch (const IPv6Address::ParseError& e) {
        Check(text.empty() && e.text().empty());
        Check(*a == sentinel);
        return;
    }
    Check(!text.empty());
    Check(IPv6Address::IsValidAddress(text) == ok);
    if (!ok) {
        Check(*a == sentinel);
        return;
    }
    const std::string printed = a->toString();
    Check(printed.size() == 39);
    IPv6Address again;
    Check(again.assign(printed));
    Check(again.bytes() == a->bytes());
    Check(a->toIPAddress() == IPAddress(printed));
}

void FuzzMAC(const std::string& text) {
    const MACAddress sentinel = MACAddress::FromString("01:02:03:04:05:06");
    auto a = std::make_unique<MACAddress>(sentinel);
    if (!a->assign(text)) {
        Check(*a == sentinel);
        return;
    }
    MACAddress again;
    Check(again.assign(a->toString()));
    Check(again.bytes() == a->bytes());
}

void FuzzIPAddress(const std::string& text) {
    try {
        const IPAddress a(text);
        Check(a.length() == (a.version() == IPAddress::Version::IPv6 ? 16 : 4));
        for (std::size_t i = a.length(); i < a.bytes().size(); ++i) Check(a.bytes()[i] == 0);
        Check(IPAddress(a.toString()) == a);
    } catch (const IPv6Address::ParseError&) {
        Check(text.empty());
    } catch (const IPAddress::ParseError& e) {
        Check(e.text() == text);
    }
}

template <class Address>
void FuzzUnpack(const std::string& text, const Address& sentinel) {
    const RecursiveAttribute node(std::vector<std::string>{text});
    Address a = sentinel;
    try {
        Orvanta::Unpack(node, a);
    } catch (const typename Address::ParseError& e) {
        Check(e.text() == text);
        Check(a == sentinel);
        return;
    }
    Check(Address::FromString(text) == a);
    Address back;
    Orvanta::Unpack(Orvanta::Pack(a), back);
    Check(back == a);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    FuzzIPv4(text);
    FuzzIPv6(text);
    FuzzMAC(text);
    FuzzIPAddress(text);
    FuzzUnpack(text, IPv4Address::FromString("9.8.7.6"));
    FuzzUnpack(text, IPv6Address::FromString("9:8:7:6:5:4:3:2"));
    return 0;
}
