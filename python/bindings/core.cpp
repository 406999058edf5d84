// The exception classes: constructors, destroy functions, hooks and the
// accessors of the base class.
#include "api/core/Exception.h"
#include "python/runtime/Rows.h"

using namespace kestrix::py;

namespace {
constexpr const char kDescriptionDoc[] = "\n\nGet a description of the error\n\n:rtype: str\n\n\n";
constexpr const char kInfoDoc[] = "\n\nGets some additional info of the error\n\n:rtype: str\n\n\n";
}  // namespace

KX_CLASS(KestrixAPIException, API::Exception)
KX_CONSTRUCTOR(KestrixAPIException, kLocal, nullptr, &Construct<API::Exception>)
KX_DESTRUCTOR(KestrixAPIException, API::Exception, kLocal)
KX_ROW(KestrixAPIException_what, kLocal, kDescriptionDoc, &API::Exception::what)
KX_ROW(KestrixAPIException_getMessage, kLocal, kDescriptionDoc, &API::Exception::getMessage)
KX_ROW(KestrixAPIException_getInfo, kLocal, kInfoDoc, &API::Exception::getInfo)

// Each public class: constructed without or with an information text.
#define KX_EXCEPTION_CLASS(Name, Base)                                                       \
    KX_CLASS(Name, API::Name, API::Base)                                                     \
    KX_CONSTRUCTOR(Name, kLocal, nullptr,                                                    \
                   Overloads(&Construct<API::Name>, &Construct<API::Name, const std::string&>)) \
    KX_DESTRUCTOR(Name, API::Name, kLocal)

KESTRIX_API_PUBLIC_EXCEPTIONS(KX_EXCEPTION_CLASS)
