// Text, identity, hexadecimal and time-out helpers shared by the whole API library.
//
// None of them keeps state between calls; all may run on any thread.
#pragma once

#include <string>
#include <vector>

namespace API {

// True for the blank and the horizontal tab only.
bool IsSpace(char c);

// Readable name of a type from its ABI name; the input unchanged when it
// cannot be demangled.
std::string Demangle(const char* mangledName);

// A copy with every byte passed through tolower (A-Z in the C and UTF-8 locales).
std::string StringToLower(const std::string& text);

// Replaces every occurrence of `search` in `text`, left to right; inserted
// text is never searched again. An empty `search` changes nothing.
void SearchAndReplace(std::string& text, const std::string& search, const std::string& replacement);

// Local host name, or "<UNKNOWN_HOST>" when it cannot be read.
std::string GetHostName();

// Login name of the current user, falling back to the passwd entry of the
// effective user id, then to "<UNKNOWN_USER>". Never throws.
std::string GetCurrentUserName();

// "<user>@<host>", the caller identity sent to servers. Never throws.
std::string IdentifyUser();

// Parses hexadecimal text into bytes. Blanks and tabs are skipped and every
// "0x" is removed first. An odd digit count throws std::invalid_argument, a
// character that is not a hexadecimal digit std::out_of_range; both name the
// input text.
std::vector<unsigned char> ConvertStringToByteString(const std::string& text);

// Two lower-case hexadecimal digits per byte, no separator.
std::string ToHexString(unsigned char byte);
std::string ToHexString(const unsigned char* data, unsigned int length);
std::string ToHexString(const std::vector<unsigned char>& data);

// Whole seconds of a nanosecond time-out, truncated toward zero; values
// beyond the int range are clamped rather than wrapped.
int TimeoutSeconds(long long timeoutNs);

// The TCP port of a server connection to `host`, checked before anything
// connects: PrivateExceptions::InvalidPortNumber for a port outside
// 0-65535, PrivateExceptions::InvalidArgumentException (with the host) for
// a host text with a zero byte, which the resolver would cut short.
unsigned short ConnectionPort(const std::string& host, int port);

}  // namespace API
