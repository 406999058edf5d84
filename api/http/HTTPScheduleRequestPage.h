// The page-request schedule of an HTTP client: starts the client's request
// once its initial time to wait has passed.
#pragma once

#include "api/schedule/Schedule.h"

namespace API {

class HTTPClient;

class HTTPScheduleRequestPage : public ScheduleHelper<HTTPScheduleRequestPage> {
public:
    // Sends "HTTP.Client.CreatePageRequestSchedule" with the client's id.
    explicit HTTPScheduleRequestPage(HTTPClient& client);
    ~HTTPScheduleRequestPage() override;
};

}  // namespace API
