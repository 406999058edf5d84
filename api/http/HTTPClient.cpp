#include "api/http/HTTPClient.h"

#include <stdexcept>

#include "api/http/HTTPEnumerations.h"
#include "api/http/HTTPScheduleRequestPage.h"
#include "api/port/KestrixPortImpl.h"
#include "api/schedule/ScheduleGroup.h"
#include "communication/ProtocolCommands.h"

namespace API {

namespace HTTPClientCommands = Orvanta::Communication::HTTP::Client;

HTTPClient::HTTPClient(KestrixPort& port)
    : RemoteObject(port, "HTTPClient", CreateUnder<HTTPClientCommands::Create>(port), &SendDestroy<HTTPClientCommands::Destroy>) {}

HTTPClient::~HTTPClient() = default;

bool HTTPClient::Initialize() {
    RegisterAttribute("Request start type", [this] { return ConvertRequestStartTypeToString(startType_); });
    return RemoteObject::Initialize();
}

bool HTTPClient::Finalize() {
    ScheduleRemoveAll();
    return RemoteObject::Finalize();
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

KESTRIX_SCHEDULE_GROUP_MEMBER(HTTPClient)

HTTPClient* KestrixPort::ProtocolHttpClientAdd() { return impl().add(impl().httpClients); }
std::vector<HTTPClient*> KestrixPort::ProtocolHttpClientGet() { return impl().httpClients.Objects(); }
void KestrixPort::ProtocolHttpClientRemove(HTTPClient& client) { impl().httpClients.Remove(&client); }

}  // namespace API
