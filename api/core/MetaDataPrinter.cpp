#include "api/core/MetaDataPrinter.h"

#include <exception>
#include <utility>
#include <vector>

#include "api/core/ErrorMessages.h"
#include "api/core/Exception.h"
#include "communication/Exceptions.h"
#include "rpc/Exception.h"

namespace API {

namespace {

std::string ErrorNote(const std::string& key, const std::string& info) {
    return "(Error: " + GetErrorMessage(key, info) + ")";
}

// The most specific type name of an RPC error; what() gives "Exception"
// when the list is empty.
std::string ErrorNote(const Orvanta::RPC::Exception& e) { return ErrorNote(e.what(), e.getMessage()); }

}  // namespace

AbstractMetaDataPrinter::AbstractMetaDataPrinter(const MetaData* node, std::uint32_t level)
    : node_(node), level_(level), indentUnit_("  ") {
    for (std::uint32_t i = 0; i < level_; ++i) indent_ += indentUnit_;
}

AbstractMetaDataPrinter::~AbstractMetaDataPrinter() = default;

MetaDataPlainTextPrinter::MetaDataPlainTextPrinter(const MetaData* node, std::uint32_t level)
    : AbstractMetaDataPrinter(node, level) {}

std::string MetaDataPlainTextPrinter::AttributeValueText(const MetaData::AttributeGetter& getter) {
    try {
        std::string value = getter();
        return value.empty() ? std::string("(empty)") : value;
    } catch (const PrivateExceptions::CounterUnavailable&) {
        return "(unavailable)";
    } catch (const Exception& e) {
        return ErrorNote(e.GetCode(), e.GetAdditionalInfo());
    } catch (const Orvanta::Communication::Exception& e) {
        return ErrorNote(e);
    } catch (const Orvanta::RPC::Exception& e) {
        return ErrorNote(e);
    } catch (const std::exception& e) {
        return std::string("(Caught exception: ") + e.what() + ")";
    }
}

std::ostream& MetaDataPlainTextPrinter::print(std::ostream& os) {
    os << indent_ << node_->GetMetaDataName() << ": {\n";
    // A getter may register or remove attributes or children (a result
    // creating its history, say): walk a copy of the table and the child
    // list by position, re-reading its length.
    const MetaData::AttributeGetters attributes = node_->GetAttributeGetters();
    for (const auto& attribute : attributes) {
        const std::string value = AttributeValueText(attribute.second);
        os << indent_ << indentUnit_ << attribute.first << ": " << value << "\n";
    }
    const std::vector<MetaData*>& children = node_->GetMetaDataChildren();
    for (std::size_t i = 0; i < children.size(); ++i) {
        MetaDataPlainTextPrinter(children[i], level_ + 1).print(os);
    }
    os << indent_ << "}\n";
    return os;
}

}  // namespace API
