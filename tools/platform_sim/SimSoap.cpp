#include "tools/platform_sim/SimSoap.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace platform_sim {

std::string LocalName(const pugi::xml_node& node) {
  const char* name = node.name();
  const char* colon = std::strchr(name, ':');
  return colon ? colon + 1 : name;
}

// Looks for the declaration that belongs to the node's prefix, nearest ancestor first, so an inner
// declaration overrides an outer one. For "ns1:login" it searches "xmlns:ns1", for plain "login"
// it searches "xmlns". The result is empty when nothing declares it.
std::string NamespaceOf(const pugi::xml_node& node) {
  std::string name = node.name();
  auto colon = name.find(':');
  std::string attr = colon == std::string::npos ? "xmlns" : "xmlns:" + name.substr(0, colon);
  for (pugi::xml_node n = node; n; n = n.parent()) {
    // The walk ends at the document node, which is no element and has no attributes.
    if (n.type() != pugi::node_element) continue;
    pugi::xml_attribute a = n.attribute(attr.c_str());
    if (a) return a.value();
  }
  return "";
}

// Text and comment nodes between elements are passed over. An empty parent has no children, so
// calls can be nested without checks in between.
pugi::xml_node Child(const pugi::xml_node& parent, const char* localName) {
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element && LocalName(c) == localName) return c;
  }
  return {};
}

std::string ChildText(const pugi::xml_node& parent, const char* localName) {
  return Child(parent, localName).text().as_string();
}

bool ParseSoapRequest(const std::string& body, SoapRequest* out) {
  // load_buffer works on its own copy, so the body string need not outlive the call, but the nodes
  // stored below are valid only as long as out->doc.
  pugi::xml_parse_result parsed = out->doc.load_buffer(body.data(), body.size());
  if (!parsed) {
    out->error = std::string("malformed XML: ") + parsed.description();
    return false;
  }
  out->envelope = out->doc.document_element();
  // Only the local name is compared, so envelopes of either SOAP version pass. On this and the
  // other failures operationName stays empty and error says why.
  if (LocalName(out->envelope) != "Envelope") {
    out->error = "no Envelope";
    return false;
  }
  out->header = Child(out->envelope, "Header");
  pugi::xml_node bodyNode = Child(out->envelope, "Body");
  if (!bodyNode) {
    out->error = "no Body";
    return false;
  }
  for (pugi::xml_node c = bodyNode.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element) {
      // The first element is the operation; later siblings in the Body are ignored.
      out->operation = c;
      out->operationName = LocalName(c);
      return true;
    }
  }
  out->error = "empty Body";
  return false;
}

void LogRequest(SimState& state, const httplib::Request& req, const std::string& operation) {
  LoggedRequest entry;
  entry.operation = operation;
  entry.path = req.path;
  entry.method = req.method;
  for (const auto& [key, value] : req.headers) entry.headers.emplace_back(key, value);
  entry.body = req.body;
  // The entry is filled before locking to keep the locked part short. std::mutex is not recursive,
  // so a caller must not already hold it.
  std::lock_guard<std::mutex> lock(state.mutex);
  state.requests.push_back(std::move(entry));
}

const char* SoapContentType(SoapVersion version) {
  return version == SoapVersion::Soap11 ? "text/xml; charset=utf-8"
                                        : "application/soap+xml; charset=utf-8";
}

static std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string SoapFaultEnvelope(SoapVersion version, const std::string& reason) {
  if (version == SoapVersion::Soap11) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                       "<soap:Envelope xmlns:soap=\"") + kSoap11Envelope + "\"><soap:Body>"
           "<soap:Fault><faultcode>soap:Server</faultcode><faultstring>" + Escape(reason) +
           "</faultstring></soap:Fault></soap:Body></soap:Envelope>";
  }
  // SOAP 1.2 nests the code and the reason in child elements and names the server side Receiver,
  // so the 1.1 layout cannot be reused.
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                     "<soap:Envelope xmlns:soap=\"") + kSoap12Envelope + "\"><soap:Body>"
         "<soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code>"
         "<soap:Reason><soap:Text xml:lang=\"en\">" + Escape(reason) +
         "</soap:Text></soap:Reason></soap:Fault></soap:Body></soap:Envelope>";
}

bool ApplyTransportFault(const FaultSpec& fault, SoapVersion version, const std::string& normalBody,
                         httplib::Response& res) {
  const char* type = SoapContentType(version);
  switch (fault.kind) {
    case FaultKind::None:
    case FaultKind::Failed:
    case FaultKind::TakenOver:
      return false;
    case FaultKind::Slow:
      // Blocks the calling thread for the whole delay, so call this without the state's mutex, or
      // every other request waits as well.
      std::this_thread::sleep_for(std::chrono::milliseconds(fault.delayMs));
      return false;
    case FaultKind::SoapFault:
      res.status = 500;
      res.set_content(SoapFaultEnvelope(version, "injected fault"), type);
      return true;
    case FaultKind::Malformed:
      res.status = 200;
      // The element "unclosed" never gets an end tag, which makes the text fail in any XML parser
      // despite status 200.
      res.set_content("<?xml version=\"1.0\"?><soap:Envelope><soap:Body><unclosed></soap:Body>",
                      type);
      return true;
    case FaultKind::Truncated:
      res.status = 200;
      // Integer division: a body of 101 bytes is sent as its first 50.
      res.set_content(normalBody.substr(0, normalBody.size() / 2), type);
      return true;
    case FaultKind::HttpError:
      res.status = fault.httpStatus ? fault.httpStatus : 500;
      res.set_content("injected HTTP error", "text/plain");
      return true;
    case FaultKind::WrongElement: {
      const char* ns = version == SoapVersion::Soap11 ? kSoap11Envelope : kSoap12Envelope;
      res.status = 200;
      res.set_content(std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap:Envelope "
                                  "xmlns:soap=\"") + ns + "\" xmlns:x=\"urn:unexpected\">"
                      "<soap:Body><x:somethingElse><x:v>1</x:v></x:somethingElse></soap:Body>"
                      "</soap:Envelope>", type);
      return true;
    }
    case FaultKind::Oversized: {
      // Pad inside the answer's return element (else inside the body) with an element the
      // client does not know.
      std::string body = normalBody;
      // fault.size counts only the filler letters; the tags around them come on top.
      std::string pad = "<padding xmlns=\"urn:padding\">" + std::string(fault.size, 'A') + "</padding>";
      auto pos = body.find("<return>");
      if (pos != std::string::npos) {
        // 8 is the length of "<return>", so the padding becomes the first child of the return
        // element.
        body.insert(pos + 8, pad);
      } else if ((pos = body.find("Body>")) != std::string::npos) {
        // The first "Body>" belongs to the opening tag whatever its prefix, and 5 steps past it. A
        // body with neither marker goes out unpadded.
        body.insert(pos + 5, pad);
      }
      res.status = 200;
      res.set_content(body, type);
      return true;
    }
    case FaultKind::Custom:
      res.status = fault.httpStatus ? fault.httpStatus : 200;
      res.set_content(fault.body, type);
      return true;
  }
  // Every enumerator returns inside the switch, so this is reached only by a value outside the
  // enum.
  return false;
}

}  // namespace platform_sim
