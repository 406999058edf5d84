// Captures of the frames a port receives.
//
// Capture is the receiver base of every capture: a filter (from Rx), the
// name of its capture file on the server, start, stop and its one result
// snapshot. CaptureRawPacket is the capture the server keeps for one port.
//
// A CaptureRawPacket is made by KestrixPort::RxCaptureBasicAdd, which owns
// it: the constructor waits until the server has made the capture
// ("Capture.Add"), Initialize sets the empty filter. It records nothing
// until Start. Every setter sends first and changes the object only once
// the server accepted; the client keeps no running state. Finalize
// releases the snapshot (which clears the capture), then sends
// "Capture.Destroy" without waiting. One thread at a time; no locks.
#pragma once

#include <string>

#include "api/core/RemoteObject.h"
#include "api/rx/Rx.h"

namespace API {

class CaptureRawPacketImpl;
class CaptureResultSnapshot;
class KestrixPort;

class Capture : public Rx {
public:
    Capture(AbstractObject& parent, const std::string& name);
    ~Capture() override;

    bool Initialize() override = 0;
    bool Finalize() override = 0;

    // The name under which the server keeps the capture's data.
    virtual std::string FileNameRemoteGet() = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    // Made on first use and owned by the capture.
    virtual CaptureResultSnapshot* ResultGet() = 0;
};

class CaptureRawPacket : public RemoteObject<CaptureRawPacket, KestrixPort, Capture, CaptureRawPacketImpl> {
public:
    // Sends "Capture.Add" with the port's id; a refusal leaves the
    // constructor and no capture exists.
    explicit CaptureRawPacket(KestrixPort& port);
    ~CaptureRawPacket() override;

    // Registers "Filter", then sets the empty filter.
    bool Initialize() override;
    // Releases the snapshot, then sends "Capture.Destroy" without waiting.
    bool Finalize() override;

    // "Capture.SetFilter" with a BPF text (a refused one raises the
    // server's error, ConfigError for an invalid text, and changes
    // nothing); once accepted the text is cached and the snapshot, if made,
    // is cleared as by Start, so no frame of the old filter stays.
    void FilterSet(const std::string& filter) override;
    // The cached filter; sends nothing.
    std::string FilterGet() const override;

    // "Capture_<remote id>.out"; sends nothing.
    std::string FileNameRemoteGet() override;
    // "Capture.Start" (also while running), then the snapshot, if made, is
    // cleared: its frames go and "Capture.Clear" is sent.
    void Start() override;
    // "Capture.Stop" (also while stopped); the snapshot is not touched.
    void Stop() override;
    // The capture's one snapshot, made (downloading every frame held) on
    // the first call; a failure leaves none and the next call tries again.
    CaptureResultSnapshot* ResultGet() override;

    using Impl = CaptureRawPacketImpl;
};

}  // namespace API
