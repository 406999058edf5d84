// api/core: the object base, the exception classes (constructors, destroy
// functions, hooks and the accessors of the base class) and the type-name
// demangler.
#include <string>
#include <vector>

#include "api/core/AbstractObject.h"
#include "api/core/Exception.h"
#include "api/core/Helpers.h"
#include "python/runtime/Vectors.h"

using namespace kestrix::py;

// ---- the object base ----
KX_CLASS(AbstractObject, API::AbstractObject)
KX_METHOD(AbstractObject, Refresh, kWait,
          "\n\nRefreshes the object and every object below it, in tree order: each result asks its server for "
          "its current values with one request and waits for the reply; other objects send nothing. The first "
          "failure ends the refresh; the objects refreshed before keep their new values."
          KX_EXAMPLE("snapshot.Refresh()") "\n\n"
          ":raises KestrixServerUnreachable: when the connection to the server has ended (RallexUnreachable for a "
          "rendezvous server)\n")
KX_METHOD(AbstractObject, DescriptionGet, kWait,
          "\n\nRefreshes the object as Refresh does, then returns a plain-text description of it and of every "
          "object below it: one block per object, \"Name: {\", its attributes (each \"name: value\", in name "
          "order) and the blocks of its children, then \"}\", each level indented by two blanks. Some attributes "
          "are asked of the server while the text is made; one that cannot be had reads \"(Error: ...)\" or "
          "\"(unavailable)\"." KX_EXAMPLE("print(port.DescriptionGet())") "\n\n"
          ":param format: DescriptionFormat_PlainText (0), the only format (default)\n:type format: int\n"
          ":rtype: str\n"
          ":raises KestrixServerUnreachable: when the connection to the server has ended (RallexUnreachable for a "
          "rendezvous server)\n",
          API::PlainText)

namespace {
using AbstractObjectVector = std::vector<API::AbstractObject*>;
}  // namespace

KX_VECTOR(AbstractObjectList, AbstractObjectVector)
KX_VECTOR_APPEND(AbstractObjectList, AbstractObjectVector)
KX_VECTOR_SIZE(AbstractObjectList, AbstractObjectVector)

// ---- exceptions ----
namespace {
constexpr const char kDescriptionDoc[] = "\n\nGet a description of the error\n\n:rtype: str\n\n\n";
constexpr const char kInfoDoc[] = "\n\nGets some additional info of the error\n\n:rtype: str\n\n\n";
}  // namespace

// The scripting name of API::Exception is KestrixAPIException: its rows name
// the class and so are written out.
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

// ---- helpers ----
// None is refused as a null reference instead of reaching the demangler.
KX_ROW(Demangle, kLocal, nullptr, [](const std::string& name) { return API::Demangle(name.c_str()); })
