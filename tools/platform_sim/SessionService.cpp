#include "tools/platform_sim/SessionService.h"

#include "tools/platform_sim/PlatformSim.h"
#include "tools/platform_sim/SimSoap.h"

namespace platform_sim {

void RegisterSessionService(httplib::Server& server, SimState& state) {
  server.Post(kSessionServicePath, [&state](const httplib::Request& req, httplib::Response& res) {
    SoapRequest soap;
    bool ok = ParseSoapRequest(req.body, &soap);
    LogRequest(state, req, soap.operationName);
    res.status = 500;
    res.set_content(SoapFaultEnvelope(SoapVersion::Soap11, ok ? "not served yet" : soap.error),
                    SoapContentType(SoapVersion::Soap11));
  });
}

}  // namespace platform_sim
