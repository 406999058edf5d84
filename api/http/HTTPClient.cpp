#include "api/http/HTTPClient.h"

#include <stdexcept>
#include <tuple>

#include "api/http/HTTPEnumerations.h"
#include "api/http/HTTPScheduleRequestPage.h"
#include "api/port/KestrixPort.h"
#include "communication/ProtocolCommands.h"

namespace API {

namespace Commands = Orvanta::Communication::HTTP::Client;

HTTPClient::HTTPClient(KestrixPort& port)
    : SchedulableObject(port, "HTTPClient"),
      Orvanta::RPC::ClientObject<HTTPClient>(
          port.getClient(), port.getClient().do_send<Commands::Create>(std::make_tuple(port.getRemoteId()))),
      port_(&port) {}

HTTPClient::~HTTPClient() = default;

bool HTTPClient::Initialize() {
    RegisterAttribute("Request start type", [this] { return ConvertRequestStartTypeToString(startType_); });
    return SchedulableObject::Initialize();
}

bool HTTPClient::Finalize() {
    ScheduleRemoveAll();
    getClient().send_no_return<Commands::Destroy>(getRemoteId());
    return SchedulableObject::Finalize();
}

void HTTPClient::RequestStartTypeSet(RequestStartType type) {
    if (type == RequestStartType::Scheduled && ScheduleGet().empty()) {
        static_cast<void>(
            dynamic_cast<HTTPScheduleRequestPage&>(*addSchedule(createSchedule(typeid(HTTPScheduleRequestPage)))));
    }
    startType_ = type;
}

Schedule* HTTPClient::createSchedule(const std::type_info& type) {
    if (type != typeid(HTTPScheduleRequestPage)) throw std::runtime_error("Invalid schedule type");
    return new HTTPScheduleRequestPage(*this);
}

}  // namespace API
