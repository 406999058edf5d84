// One sample of a network-information monitor: the network information the
// endpoint recorded for one sampling interval, with the interval's time
// stamp and duration and one NetworkInterface per interface it reported.
//
// Made and updated only by the monitor's history, which owns it; its
// parent is the history, but it is not among the history's children, so
// the history's Refresh and DescriptionGet never reach it. Interfaces are
// matched by name and never removed. Getters send nothing. One thread at
// a time.
#pragma once

#include <cstdint>
#include <vector>

#include "api/core/AbstractObject.h"
#include "api/core/ChildObject.h"
#include "api/core/Proxy.h"
#include "api/results/RefreshableResult.h"
#include "communication/MobileDeviceNetworkTypes.h"

namespace API {

class NetworkInterface;
class NetworkInfoMonitorResultHistory;

class NetworkInfoMonitorResultData : public AbstractObject, public proxy::Proxiable<NetworkInfoMonitorResultData> {
public:
    using Record = Orvanta::Communication::MobileDevice::NetworkInfoMonitorResultData;

    // An interface that cannot be built propagates; nothing is made then.
    NetworkInfoMonitorResultData(NetworkInfoMonitorResultHistory& history, const Record& record, ResultDataType type);
    ~NetworkInfoMonitorResultData() override;

    // Registers "Snapshot.Type", "Timestamp" and "Number of interfaces".
    bool Initialize() override;
    // Releases the interfaces.
    bool Finalize() override;

    // Takes a newer record of the same interval: time stamp, duration, the
    // network record, then each interface by name (updated, or appended).
    // A failing interface propagates; what was taken before it stays.
    void update(const Record& record);

    // ns since the epoch.
    std::int64_t TimestampGet() const { return timestamp_; }
    // ns.
    std::int64_t IntervalDurationGet() const { return intervalDuration_; }
    // In creation order, owned by this sample.
    std::vector<NetworkInterface*> InterfaceGet() const;

private:
    std::int64_t timestamp_ = 0;
    std::int64_t intervalDuration_ = 0;
    Orvanta::Communication::MobileDevice::NetworkInfoExt networkInfo_;
    ResultDataType type_;
    ChildObjects<NetworkInterface> interfaces_;
};

}  // namespace API
