// The stand-in's long list answers over real loopback HTTP: every record's fields in wire order
// with the seed's values, whatever the seed's attribute order and whatever the values hold that
// XML must escape, and an empty list as an empty result element.

#include "tools/platform_sim/PlatformSim.h"

#include <httplib.h>
#include <pugixml.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

const char kRequest[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
    "<soap:Body><%s xmlns=\"http://127.0.0.1/HallWebService/\"/></soap:Body></soap:Envelope>";

class UserServiceListTest : public testing::Test {
 protected:
  void Start(const std::string& services) {
    seed_ = testing::TempDir() + "list-seed.xml";
    std::ofstream(seed_, std::ios::trunc) << "<platform><userService>" << services << "</userService></platform>";
    platform_sim::SimOptions options;
    options.seedPath = seed_;
    std::string error;
    ASSERT_TRUE(sim_.Start(options, &error)) << error;
  }
  void TearDown() override {
    sim_.Stop();
    std::remove(seed_.c_str());
  }

  // The answer's result element, parsed; the answer's text in `text`.
  pugi::xml_node Result(const char* operation, pugi::xml_document& doc, std::string* text = nullptr) {
    char body[512];
    std::snprintf(body, sizeof body, kRequest, operation);
    httplib::Client client("127.0.0.1", sim_.Port());
    auto res = client.Post("/VelkHome2/Service.asmx", body, "application/soap+xml; charset=utf-8");
    // No answer, a status other than 200 and a body that does not parse all give a null node,
    // which the callers' ASSERT_TRUE reports. The document belongs to the caller because the
    // returned node points into it and must not outlive it.
    if (!res || res->status != 200 || !doc.load_string(res->body.c_str())) return {};
    if (text) *text = res->body;
    // The response element is taken by position, whatever its name; only the element inside it,
    // such as QueryServiceInfoArrayResult, is looked up by name.
    return doc.document_element().child("soap:Body").first_child().child((std::string(operation) + "Result").c_str());
  }

  std::string seed_;
  platform_sim::PlatformSim sim_;
};

// A vector of pairs rather than a map, so a field that is out of order, repeated or extra fails
// the comparison.
std::vector<std::pair<std::string, std::string>> Fields(const pugi::xml_node& record) {
  std::vector<std::pair<std::string, std::string>> fields;
  for (pugi::xml_node field : record.children()) fields.emplace_back(field.name(), field.text().get());
  return fields;
}

TEST_F(UserServiceListTest, RecordsCarryTheSeedsValuesInWireOrder) {
  Start("<service OrderNum='2' Name='a &amp; b &lt;c&gt; &quot;d&quot; &#1;e&#31;' ID='7' Level='3' ParentID='1'"
        " BSAddress='http://127.0.0.1/x?a=1&amp;b=2' SimpleDesc='&#9;tab&#10;line'/>"
        "<service ID='1' Name='类型' Level='1' ParentID='0' OrderNum='1'/>"
        "<appVersion ServiceID='7' LastestVersion='4.2' LowestVersion='4.0' VersionInfo='&lt;b&gt;'/>");
  pugi::xml_document doc;
  std::string text;
  pugi::xml_node list = Result("QueryServiceInfoArray", doc, &text);
  ASSERT_TRUE(list);
  // Control characters as character references of two digits at least.
  EXPECT_NE(text.find("\"d\" &#01;e&#31;</Name>"), std::string::npos) << text;
  std::vector<pugi::xml_node> records;
  for (pugi::xml_node r : list.children("serviceInfo")) records.push_back(r);
  ASSERT_EQ(records.size(), 2u);
  using F = std::vector<std::pair<std::string, std::string>>;
  // OrderNum is the first attribute in the seed and the last field here. The tab and line feed are
  // character references in the seed because XML turns literal ones in an attribute into spaces.
  // The literal is split after \x01, since the following e would otherwise be read as a third hex
  // digit.
  EXPECT_EQ(Fields(records[0]), (F{{"BSAddress", "http://127.0.0.1/x?a=1&b=2"},
                                   {"SimpleDesc", "\ttab\nline"},
                                   {"ID", "7"},
                                   {"Name", "a & b <c> \"d\" \x01" "e\x1f"},
                                   {"Level", "3"},
                                   {"ParentID", "1"},
                                   {"OrderNum", "2"}}));
  // Attributes the seed leaves out give no element, not an empty one: this record has five fields
  // where the first has seven.
  EXPECT_EQ(Fields(records[1]), (F{{"ID", "1"}, {"Name", "类型"}, {"Level", "1"}, {"ParentID", "0"}, {"OrderNum", "1"}}));
  pugi::xml_document versionsDoc;
  pugi::xml_node versions = Result("GetAllAppVersionInfo", versionsDoc);
  ASSERT_TRUE(versions);
  EXPECT_EQ(Fields(versions.child("AppVersion")),
            (F{{"LowestVersion", "4.0"}, {"LastestVersion", "4.2"}, {"VersionInfo", "<b>"}, {"ServiceID", "7"}}));
}

TEST_F(UserServiceListTest, AnEmptyListIsAnEmptyResult) {
  Start("");
  for (const char* operation : {"QueryServiceInfoArray", "GetAllAppVersionInfo"}) {
    pugi::xml_document doc;
    pugi::xml_node result = Result(operation, doc);
    // The element must be there and have no children; checking only for no children would also
    // pass on the null node of a failed request.
    ASSERT_TRUE(result) << operation;
    EXPECT_FALSE(result.first_child()) << operation;
  }
}

}  // namespace
