/*
 * Holds one monitor sample. The constructor detaches the object from its history's child list and
 * copies the record in through update. Later records for the same interval go through update
 * again, which refreshes the time values and the interfaces by name.
 */
#include "api/netinfo/NetworkInfoMonitorResultData.h"

#include <sstream>

#include "api/netinfo/NetworkInfoMonitorResultHistory.h"
#include "api/netinfo/NetworkInterface.h"
#include "api/units/Duration.h"

namespace API {

NetworkInfoMonitorResultData::NetworkInfoMonitorResultData(NetworkInfoMonitorResultHistory& history,
                                                           const Record& record, ResultDataType type)
    : AbstractObject(history, "NetworkInfoMonitorResultData"), type_(type) {
    // Keeps the history's tree walks away from this sample; the history's sample list owns it
    // instead.
    history.UnregisterChild(this);
    update(record);
}

NetworkInfoMonitorResultData::~NetworkInfoMonitorResultData() { interfaces_.Clear(); }

bool NetworkInfoMonitorResultData::Initialize() {
    RegisterAttribute("Snapshot.Type", [this] {
        std::ostringstream text;
        text << type_;
        return text.str();
    });
    RegisterAttribute("Timestamp", [this] { return Duration(timestamp_); });
    RegisterAttribute("Number of interfaces", [this] { return interfaces_.size(); });
    return AbstractObject::Initialize();
}

bool NetworkInfoMonitorResultData::Finalize() {
    interfaces_.Clear();
    return AbstractObject::Finalize();
}

void NetworkInfoMonitorResultData::update(const Record& record) {
    timestamp_ = record.timestamp;
    intervalDuration_ = record.intervalDuration;
    networkInfo_ = record.networkInfo;
    // Matched by name in interfaces_, so a record that names one interface twice updates the
    // first-made object twice rather than adding a second.
    for (const auto& entry : networkInfo_.interfaces) {
        if (NetworkInterface* known = InterfaceNamed(interfaces_, entry.name)) {
            known->Update(entry);
        } else {
            interfaces_.Add(new NetworkInterface(*this, entry));
        }
    }
}

std::vector<NetworkInterface*> NetworkInfoMonitorResultData::InterfaceGet() const { return interfaces_.Objects(); }

}  // namespace API
