#include "tools/platform_sim/UserService.h"

#include "tools/platform_sim/SimSoap.h"

#include <httplib.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace platform_sim {

namespace {

// Wire order of each record's elements; the seed holds them as attributes of the same names.
const std::vector<const char*> kUserInfoFields = {
    "LastUpdateDateTime", "Account", "Sex",      "Age",      "FaceName",
    "Email",              "QQ",      "WorkPlace", "NickName", "Quotation",
    "Province",           "City",    "District", "ImageID"};
const std::vector<const char*> kServiceInfoFields = {
    "LocalPath", "ServiceID", "BSAddress", "updateUrl", "BSHelp", "SimpleDesc", "CopyRight", "Version",
    "BBSUrl",    "ShopUrl",   "ID",        "Name",      "Level",  "ParentID",   "OrderNum"};
const std::vector<const char*> kClientVersionFields = {"LastUpdateTime", "Version", "UpdateInfo",
                                                       "UpdateURL"};
const std::vector<const char*> kAppVersionFields = {"LowestVersion", "LastestVersion", "VersionInfo",
                                                    "UpdateURL",     "LocalPath",      "ServiceID"};
// Required values: a profile always carries them, 0 when the seed has none.
const std::vector<const char*> kUserInfoNumbers = {"Age", "Province", "City", "District"};

std::string Base64(const std::string& in) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
    out += kAlphabet[v >> 18 & 63];
    out += kAlphabet[v >> 12 & 63];
    out += kAlphabet[v >> 6 & 63];
    out += kAlphabet[v & 63];
  }
  if (i + 1 == in.size()) {
    unsigned v = (unsigned char)in[i] << 16;
    out += kAlphabet[v >> 18 & 63];
    out += kAlphabet[v >> 12 & 63];
    out += "==";
  } else if (i + 2 == in.size()) {
    unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8;
    out += kAlphabet[v >> 18 & 63];
    out += kAlphabet[v >> 12 & 63];
    out += kAlphabet[v >> 6 & 63];
    out += '=';
  }
  return out;
}

// An answer under construction: envelope, optional header, and the operation's response element
// in the service namespace as the default namespace (as the platform's own server writes it).
struct Answer {
  pugi::xml_document doc;
  pugi::xml_node envelope;
  pugi::xml_node response;

  Answer(const std::string& operation, bool withHeader) {
    envelope = doc.append_child("soap:Envelope");
    envelope.append_attribute("xmlns:soap") = kSoap12Envelope;
    envelope.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
    envelope.append_attribute("xmlns:xsd") = "http://www.w3.org/2001/XMLSchema";
    if (withHeader) {
      pugi::xml_node block = envelope.append_child("soap:Header").append_child("MySoapHeader");
      block.append_attribute("xmlns") = kUserServiceNamespace;
      block.append_child("UserID").text() = "platform";
    }
    response = envelope.append_child("soap:Body").append_child((operation + "Response").c_str());
    response.append_attribute("xmlns") = kUserServiceNamespace;
  }

  std::string Text() const {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
  }
};

// Writes the seed record's attributes as child elements in wire order; absent ones are not sent.
void AppendRecord(pugi::xml_node parent, const char* tag, const pugi::xml_node& record,
                  const std::vector<const char*>& fields) {
  pugi::xml_node out = parent.append_child(tag);
  for (const char* field : fields) {
    pugi::xml_attribute a = record.attribute(field);
    if (a) out.append_child(field).text() = a.value();
  }
}

// Long lists are written as text straight from the seed: one pass over each record's
// attributes, not a document of a hundred thousand records built and then saved. The text is
// what saving such a document writes (pcdata escaped the same way).
class RecordListWriter {
 public:
  RecordListWriter(std::string& out, const char* tag, const std::vector<const char*>& fields)
      : m_out(out), m_tag(tag), m_fields(fields), m_count(std::min(fields.size(), kMaxFields)) {}

  void Append(const pugi::xml_node& record) {
    const char* values[kMaxFields] = {};
    for (pugi::xml_attribute a : record.attributes()) {
      const char* name = a.name();
      for (size_t f = 0; f < m_count; ++f) {
        if (name[0] == m_fields[f][0] && std::strcmp(name, m_fields[f]) == 0) {
          if (!values[f]) values[f] = a.value();  // the first of a repeated name, as attribute() finds
          break;
        }
      }
    }
    m_out += '<';
    m_out += m_tag;
    m_out += '>';
    for (size_t f = 0; f < m_count; ++f) {
      if (!values[f]) continue;
      m_out += '<';
      m_out += m_fields[f];
      m_out += '>';
      AppendEscaped(values[f]);
      m_out += "</";
      m_out += m_fields[f];
      m_out += '>';
    }
    m_out += "</";
    m_out += m_tag;
    m_out += '>';
  }

  static constexpr size_t kMaxFields = 16;

 private:
  void AppendEscaped(const char* value) {
    for (const char* run = value;;) {
      const char* p = run;
      while (*p && *p != '&' && *p != '<' && *p != '>' &&
             !(static_cast<unsigned char>(*p) < 32 && *p != '\t' && *p != '\n' && *p != '\r'))
        ++p;
      m_out.append(run, static_cast<size_t>(p - run));
      if (!*p) return;
      if (*p == '&') m_out += "&amp;";
      else if (*p == '<') m_out += "&lt;";
      else if (*p == '>') m_out += "&gt;";
      else {
        char code[8];  // two digits, as saving writes them
        std::snprintf(code, sizeof code, "&#%02u;", static_cast<unsigned>(static_cast<unsigned char>(*p)));
        m_out += code;
      }
      run = p + 1;
    }
  }

  std::string& m_out;
  const char* m_tag;
  const std::vector<const char*>& m_fields;
  size_t m_count;
};

// Where a written list goes into an answer's text: no other text of an answer looks like it.
const char kListMark[] = "@list@";

// A list answer: its result element, and the seed's records of one name written into it.
struct ListAnswer {
  const char* recordName = nullptr;  // in the seed
  const char* tag = nullptr;         // on the wire
  const std::vector<const char*>* fields = nullptr;
};

// The result element; the list's place is marked unless it is empty (then the element stays
// empty, as saving writes it).
void StartList(Answer& answer, const pugi::xml_node& service, const char* resultTag, ListAnswer list,
               ListAnswer* pending) {
  pugi::xml_node result = answer.response.append_child(resultTag);
  if (!service.child(list.recordName)) return;
  result.text() = kListMark;
  *pending = list;
}

pugi::xml_node FindProfile(const pugi::xml_node& service, const std::string& account) {
  for (pugi::xml_node p : service.children("profile")) {
    if (account == p.attribute("Account").value()) return p;
  }
  return {};
}

std::string FaultAnswer(const char* code, const std::string& reason) {
  pugi::xml_document doc;
  pugi::xml_node env = doc.append_child("soap:Envelope");
  env.append_attribute("xmlns:soap") = kSoap12Envelope;
  pugi::xml_node fault = env.append_child("soap:Body").append_child("soap:Fault");
  fault.append_child("soap:Code").append_child("soap:Value").text() = code;
  pugi::xml_node text = fault.append_child("soap:Reason").append_child("soap:Text");
  text.append_attribute("xml:lang") = "en";
  text.text() = reason.c_str();
  std::ostringstream out;
  out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
  return out.str();
}

void SendFault(httplib::Response& res, const char* code, const std::string& reason) {
  res.status = 500;
  res.set_content(FaultAnswer(code, reason), SoapContentType(SoapVersion::Soap12));
}

// Builds the normal answer of one operation. False (with a Sender fault in `res`) when the
// request is not one the service knows. Call with the state's mutex held.
bool BuildAnswer(SimState& state, const SoapRequest& request, bool withHeader, std::string* body,
                 httplib::Response& res) {
  pugi::xml_node service = state.seed.document_element().child("userService");
  const std::string& op = request.operationName;
  const pugi::xml_node& in = request.operation;
  Answer answer(op, withHeader);
  ListAnswer list;

  if (op == "QueryUerInfo") {
    pugi::xml_node profile = FindProfile(service, ChildText(in, "userAccount"));
    if (profile) {
      pugi::xml_node result = answer.response.append_child("QueryUerInfoResult");
      for (const char* field : kUserInfoFields) {
        pugi::xml_attribute a = profile.attribute(field);
        bool number = false;
        for (const char* n : kUserInfoNumbers) number = number || std::strcmp(n, field) == 0;
        if (a) {
          result.append_child(field).text() = a.value();
        } else if (number) {
          result.append_child(field).text() = "0";
        } else if (std::strcmp(field, "LastUpdateDateTime") == 0) {
          result.append_child(field).text() = "1970-01-01T00:00:00Z";
        }
      }
    }
  } else if (op == "UpdateUserInfo") {
    pugi::xml_node info = Child(in, "userInfo");
    pugi::xml_node profile = info ? FindProfile(service, ChildText(info, "Account")) : pugi::xml_node();
    if (profile) {
      // Store what was sent, element by element: an element sent empty empties the field.
      for (const char* field : kUserInfoFields) {
        pugi::xml_node sent = Child(info, field);
        if (!sent) continue;
        pugi::xml_attribute a = profile.attribute(field);
        if (!a) a = profile.append_attribute(field);
        a = sent.text().as_string();
      }
    }
    answer.response.append_child("UpdateUserInfoResult").text() = profile ? "true" : "false";
  } else if (op == "QueryServiceInfoArray") {
    StartList(answer, service, "QueryServiceInfoArrayResult", {"service", "serviceInfo", &kServiceInfoFields}, &list);
  } else if (op == "GetNewestUpdateTime") {
    pugi::xml_attribute t = service.attribute("newestUpdateTime");
    if (t) answer.response.append_child("GetNewestUpdateTimeResult").text() = t.value();
  } else if (op == "GetClientVersionInfo") {
    pugi::xml_node v = service.child("clientVersion");
    if (v) AppendRecord(answer.response, "GetClientVersionInfoResult", v, kClientVersionFields);
  } else if (op == "GetAllAppVersionInfo") {
    StartList(answer, service, "GetAllAppVersionInfoResult", {"appVersion", "AppVersion", &kAppVersionFields}, &list);
  } else if (op == "GetAppVersionInfo") {
    std::string id = ChildText(in, "nGlobalID");
    for (pugi::xml_node v : service.children("appVersion")) {
      if (id == v.attribute("ServiceID").value()) {
        AppendRecord(answer.response, "GetAppVersionInfoResult", v, kAppVersionFields);
        break;
      }
    }
  } else {
    SendFault(res, "soap:Sender", "unknown operation " + op);
    return false;
  }
  *body = answer.Text();
  if (list.recordName) {
    const size_t at = body->find(kListMark);
    if (at == std::string::npos) {
      SendFault(res, "soap:Receiver", "the list lost its place in the answer");
      return false;
    }
    const std::string tail = body->substr(at + sizeof kListMark - 1);
    body->resize(at);
    RecordListWriter writer(*body, list.tag, *list.fields);
    for (pugi::xml_node record : service.children(list.recordName)) writer.Append(record);
    *body += tail;
  }
  return true;
}

void Serve(SimState& state, const httplib::Request& req, httplib::Response& res) {
  SoapRequest request;
  bool parsed = ParseSoapRequest(req.body, &request);
  LogRequest(state, req, request.operationName);

  // A request through a proxy names the whole URL; check the proxy's credentials first.
  if (req.target.rfind("http://", 0) == 0) {
    std::lock_guard<std::mutex> lock(state.mutex);
    pugi::xml_node proxy = state.seed.document_element().child("userService").child("proxy");
    if (proxy) {
      std::string expected = "Basic " + Base64(std::string(proxy.attribute("user").value()) + ":" +
                                               proxy.attribute("password").value());
      if (req.get_header_value("Proxy-Authorization") != expected) {
        res.status = 407;
        res.set_header("Proxy-Authenticate", "Basic realm=\"platform_sim\"");
        res.set_content("proxy authentication required", "text/plain");
        return;
      }
    }
  }

  if (!parsed) {
    SendFault(res, "soap:Sender", request.error);
    return;
  }
  if (NamespaceOf(request.envelope) != kSoap12Envelope) {
    SendFault(res, "soap:VersionMismatch", "the service speaks SOAP 1.2");
    return;
  }
  if (NamespaceOf(request.operation) != kUserServiceNamespace) {
    SendFault(res, "soap:Sender", "element outside the service namespace");
    return;
  }

  std::unique_lock<std::mutex> lock(state.mutex);
  pugi::xml_node service = state.seed.document_element().child("userService");
  const char* account = service.attribute("account").value();
  const char* digest = service.attribute("digest").value();
  if (*account || *digest) {
    pugi::xml_node block = Child(request.header, "MySoapHeader");
    if (!block || NamespaceOf(block) != kUserServiceNamespace ||
        ChildText(block, "UserID") != account || ChildText(block, "PassWord") != digest) {
      SendFault(res, "soap:Sender", "client not authenticated");
      return;
    }
  }

  FaultSpec fault = state.TakeFault(request.operationName);
  std::string body;
  if (!BuildAnswer(state, request, state.answerWithHeader, &body, res)) return;
  // A slow answer must not stall the other handlers while it sleeps.
  lock.unlock();
  if (ApplyTransportFault(fault, SoapVersion::Soap12, body, res)) return;
  res.status = 200;
  res.set_header("Content-Type", SoapContentType(SoapVersion::Soap12));
  res.body = std::move(body);  // a long list is tens of megabytes: no copy
}

}  // namespace

void RegisterUserService(httplib::Server& server, SimState& state) {
  auto handler = [&state](const httplib::Request& req, httplib::Response& res) {
    Serve(state, req, res);
  };
  for (const char* path : {kUserServicePath, kUserServiceDevPath}) {
    server.Post(path, handler);
  }
  // Absolute targets, as a client sends them to a web proxy.
  server.Post(R"(http://[^/]+/VelkHome2/Service\.asmx)", handler);
  server.Post(R"(http://[^/]+/HallWebService/Service\.asmx)", handler);
}

}  // namespace platform_sim
