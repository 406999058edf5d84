// Plain-text description of an object subtree.
//
//   Name: {
//     Attribute: value        attributes in byte-wise name order
//     Child: {                children in child-list order, two blanks deeper
//     }
//   }
//
// An empty value prints "(empty)". A getter that throws prints a note in
// place of its value: "(unavailable)" for CounterUnavailable,
// "(Error: <catalogue message>)" for client and RPC errors,
// "(Caught exception: <what>)" for other std::exceptions; an exception
// outside std::exception propagates.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "api/core/MetaData.h"

namespace API {

class AbstractMetaDataPrinter {
public:
    // `node` is not owned and must outlive the printer.
    AbstractMetaDataPrinter(const MetaData* node, std::uint32_t level);
    virtual ~AbstractMetaDataPrinter();
    virtual std::ostream& print(std::ostream& os) = 0;

protected:
    const MetaData* node_;
    std::uint32_t level_;
    std::string indentUnit_;
    std::string indent_;
};

class MetaDataPlainTextPrinter : public AbstractMetaDataPrinter {
public:
    MetaDataPlainTextPrinter(const MetaData* node, std::uint32_t level);
    std::ostream& print(std::ostream& os) override;

    // The text of one attribute getter's value, with failures folded in as
    // described above.
    static std::string AttributeValueText(const MetaData::AttributeGetter& getter);
};

}  // namespace API
