// Example requests of the port and VLAN commands (core/Examples.h).
#include "core/Commands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

// Registers the port and VLAN examples; the setup creates a port kept as "port" and gives it one
// tag, so single-tag and index-0 requests have a tag to address.
KESTRIX_TESTSERVER_EXAMPLES(port) {
    ExampleBook& book = server.examples();
    // A port with one VLAN tag.
    book.addSetup({{"Port.Create", {Kept("interface"), wire::Text("a@h")}, "port"},
                   {"VLAN.AddVLANTag", {Kept("port")}}});
    // Destroy gets the Create example's own port, leaving the kept one for the rest.
    book.add({{"Port.Create", {Kept("interface"), wire::Text("a@h")}},
              {"Port.Destroy", {Kept("Port.Create")}},
              {"Port.SetMDL", {Kept("port"), wire::Int32(1500)}},
              {"Port.SetMAC", {Kept("port"), wire::Text("02:00:00:00:00:01")}}});
    book.add(ExamplesOn("port", {"Port.Start", "Port.Stop", "Port.GetMDL", "Port.GetMaximumMDL",
                                 "Port.CapabilitiesGet", "VLAN.AddVLANTag", "VLAN.GetCount", "VLAN.GetId",
                                 "VLAN.GetPriority", "VLAN.GetDropEligible"}));
    // The value 1 is within range for each field.
    for (const char* field : {"Id", "Priority", "DropEligible"}) {
        book.add({{std::string("VLAN.Set") + field, {Kept("port"), wire::Int32(1)}}});
    }
    // Index 0 is the setup's only tag; ProtocolId appears only in by-index form, the only form
    // registered.
    for (const char* field : {"Id", "Priority", "DropEligible", "ProtocolId"}) {
        book.add({{std::string("VLAN.Get") + field + "ByIndex", {Kept("port"), wire::Int32(0)}},
                  {std::string("VLAN.Set") + field + "ByIndex", {Kept("port"), wire::Int32(0), wire::Int32(1)}}});
    }
}

}  // namespace testserver
}  // namespace kestrix
