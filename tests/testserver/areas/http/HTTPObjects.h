// The HTTP area's object kinds. Each belongs to a port and leaves the store
// with it; an HTTP client is a schedule group member and owns its
// page-request schedules. Loop thread only.
#pragma once

#include "areas/schedule/ScheduleObjects.h"
#include "core/ObjectStore.h"

namespace kestrix {
namespace testserver {

class HTTPClient : public Object, public Schedulable {
public:
    static constexpr const char* kKind = "HTTPClient";
    const char* kind() const override { return kKind; }
};

class HTTPServer : public Object {
public:
    static constexpr const char* kKind = "HTTPServer";
    const char* kind() const override { return kKind; }
};

}  // namespace testserver
}  // namespace kestrix
