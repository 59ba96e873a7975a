// SOAP helpers shared by the stand-in's services: reading a request envelope, logging it, and
// turning a planned fault into an answer. Element names are matched by local name; the services
// check namespaces where it matters to them.
#pragma once

#include "tools/platform_sim/SimState.h"

#include <httplib.h>
#include <pugixml.hpp>

#include <string>

namespace platform_sim {

enum class SoapVersion { Soap11, Soap12 };

inline constexpr const char* kSoap11Envelope = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr const char* kSoap12Envelope = "http://www.w3.org/2003/05/soap-envelope";

struct SoapRequest {
  pugi::xml_document doc;
  pugi::xml_node envelope;
  pugi::xml_node header;     // may be empty
  pugi::xml_node operation;  // first element child of the Body; empty when unreadable
  std::string operationName; // its local name
  std::string error;         // why the envelope could not be read
};

// Local name of an element ("ns1:login" -> "login").
std::string LocalName(const pugi::xml_node& node);
// Namespace URI in scope for the node's prefix (walks up the declarations).
std::string NamespaceOf(const pugi::xml_node& node);
// First element child with this local name, or an empty node.
pugi::xml_node Child(const pugi::xml_node& parent, const char* localName);
// Text of the first child with this local name ("" when absent).
std::string ChildText(const pugi::xml_node& parent, const char* localName);

// Parses the request body; false when it is no SOAP envelope with a body element.
bool ParseSoapRequest(const std::string& body, SoapRequest* out);

// Appends the raw request to the log (takes the state's mutex).
void LogRequest(SimState& state, const httplib::Request& req, const std::string& operation);

// Fault envelope of the given version (faultcode Server / Receiver).
std::string SoapFaultEnvelope(SoapVersion version, const std::string& reason);

// Answers `res` according to a planned fault, given the normal answer. Returns true when the
// fault produced the answer; false when the caller sends `normalBody` itself (kind None, or
// Slow after its sleep, or a kind the caller handles: Failed, TakenOver).
bool ApplyTransportFault(const FaultSpec& fault, SoapVersion version, const std::string& normalBody,
                         httplib::Response& res);

// Content type of a SOAP answer.
const char* SoapContentType(SoapVersion version);

}  // namespace platform_sim
