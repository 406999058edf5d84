// The error message catalogue: one message template per exception class.
//
// The catalogue is built on first use (thread-safe) and never changes nor
// is destroyed afterwards, so messages can be built from any thread and from
// static destructors at process exit.
#pragma once

#include <map>
#include <string>

namespace API {

// True when `messageTemplate` holds the placeholder "%s".
bool ErrorMessageHasArgument(const std::string& messageTemplate);

// The template stored under `key`, or the key itself when there is none.
std::string GetErrorMessage(const std::string& key);

// The finished message of `key` with `info` filled in: every "%s" is
// replaced by `info`; a template without "%s" gets ". Info: <info>" appended.
// With empty `info`, ": %s" is dropped and any other "%s" reads "(null)".
std::string GetErrorMessage(const std::string& key, const std::string& info);

namespace Detail {

using ErrorMessages = std::map<std::string, std::string>;

// The part of a template that disappears when there is no information.
constexpr char OptionalArg[] = ": %s";

// The whole catalogue, built on first use.
const ErrorMessages& GetAllErrorMessages();

// A new map holding every catalogue row; for a repeated key the first row wins.
ErrorMessages GenerateErrorMessages();

}  // namespace Detail
}  // namespace API
