// The stand-in's user web service (SOAP 1.2, document/literal): profiles (query and update), the
// service list, the hall's and the applications' versions, all from the seed's <userService>
// element, with the fault plan of SimState keyed by operation name. It also answers requests
// sent through a web proxy (absolute request target), checking the proxy credentials that the
// seed names, so that it can stand in for a proxy too.
//
// Seed (child of the root):
//   <userService account="svc" digest="<32 hex>" newestUpdateTime="...">
//     <proxy user="u" password="p"/>                     optional; proxied requests need these
//     <profile Account="alice" Sex="1" Age="30" .../>    one per user; attribute = element
//     <service ID="1" Name="..." Level="1" .../>          the list, in order; absent = not sent
//     <clientVersion Version="..." .../>
//     <appVersion ServiceID="5" LowestVersion="..." .../>
//   </userService>
// When account or digest is set, every request's ns1:MySoapHeader must carry them, else the
// answer is a Sender fault.
#pragma once

#include "tools/platform_sim/SimState.h"

namespace httplib {
class Server;
}

namespace platform_sim {

// The service's paths: the hall's fall-back path and the development path.
inline constexpr const char* kUserServicePath = "/VelkHome2/Service.asmx";
inline constexpr const char* kUserServiceDevPath = "/HallWebService/Service.asmx";
// Namespace of every element of the service; actions are this plus the operation's name.
inline constexpr const char* kUserServiceNamespace = "http://127.0.0.1/HallWebService/";

void RegisterUserService(httplib::Server& server, SimState& state);

}  // namespace platform_sim
