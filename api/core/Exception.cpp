/*
 * Builds the text of the exception root and of API::Exception. A RemoteException joins server,
 * code and information with tabs when constructed. An API::Exception starts from "localhost"; each
 * setter then replaces the message with the catalogue text of the current code, and since every
 * class level calls one from its constructor, the message follows the most specific name.
 */
#include "api/core/Exception.h"

#include "api/core/ErrorMessages.h"

namespace {

const char kLocalhost[] = "localhost";

// With no tab, find returns npos and substr keeps the whole string as the code.
std::string CodeOf(const std::string& codeAndInfo) { return codeAndInfo.substr(0, codeAndInfo.find('\t')); }

// Only the first tab splits: "BadFilter\tvlan\t5" gives the information "vlan\t5".
std::string InfoOf(const std::string& codeAndInfo) {
    const auto tab = codeAndInfo.find('\t');
    return tab == std::string::npos ? std::string() : codeAndInfo.substr(tab + 1);
}

}  // namespace

RemoteException::RemoteException(const std::string& server, const std::string& code, const std::string& additionalInfo)
    : std::runtime_error("RemoteException"),
      server_(server),
      code_(code),
      additionalInfo_(additionalInfo),
      message_(CreateExceptionString(server, code, additionalInfo)) {}

RemoteException::RemoteException(const std::string& server, const std::string& codeAndInfo)
    : RemoteException(server, CodeOf(codeAndInfo), InfoOf(codeAndInfo)) {}

RemoteException::~RemoteException() = default;

std::string RemoteException::CreateExceptionString(const std::string& server, const std::string& code,
                                                   const std::string& additionalInfo) {
    std::string text = server;
    if (!code.empty()) text += "\t" + code;
    if (!additionalInfo.empty()) text += "\t" + additionalInfo;
    return text;
}

const char* RemoteException::what() const noexcept { return message_.c_str(); }

namespace API {

Exception::Exception() : RemoteException(kLocalhost, std::string()) {}

Exception::Exception(const std::string& info) : RemoteException(kLocalhost, std::string(), info) {}

Exception::~Exception() = default;

const char* Exception::what() const noexcept { return message_.c_str(); }

void Exception::setServer(const std::string& server) {
    server_ = server;
    updateMessage();
}

// Example: ConfigError("x") first reads "localhost\tx", then "Domain error: x", then "Config
// error: x".
void Exception::setPublicName(const std::string& name) {
    publicName_ = name;
    code_ = name;
    updateMessage();
}

void Exception::setPrivateName(const std::string& name) {
    code_ = name;
    updateMessage();
}

void Exception::setInfo(const std::string& info) {
    additionalInfo_ = info;
    updateMessage();
}

// The rebuilt message holds no server, so setServer changes only what GetServer returns.
void Exception::updateMessage() { message_ = GetErrorMessage(code_, additionalInfo_); }

}  // namespace API
