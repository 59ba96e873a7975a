// The session service's wire form, checked against the stand-in over loopback HTTP.
#include "session_gateway/AnswerReading.h"
#include "session_gateway/SessionWire.h"
#include "tools/platform_sim/PlatformSim.h"
#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace SessionSoap;
using platform_sim::FaultKind;
using platform_sim::FaultSpec;

namespace {

const char kEnvelopeStart[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:ns5=\"http://schema.platform.example/schema/AuthenticAndAuthorirySchema\" "
    "xmlns:ns3=\"http://schema.platform.example/schema/ServerLevelInvokeInfoSchema\" "
    "xmlns:ns6=\"http://schema.platform.example/\" "
    "xmlns:ns1=\"http://service.platform.example/\">";

// What a user state built with `true` is expected to write: empty strings become empty elements,
// and unset times become the epoch, 1970-01-01T00:00:00Z. The request tests compare it as text, so
// element order and the `<x/>` form count too.
const char kEmptyUsi[] =
    "<usi><ns5:serverFilled><ns5:wanIP/><ns5:loginTime>1970-01-01T00:00:00Z</ns5:loginTime>"
    "<ns5:permissionStub/><ns5:userId/><ns5:lastVisitTime>1970-01-01T00:00:00Z</ns5:lastVisitTime>"
    "</ns5:serverFilled><ns5:nativeFilled><ns5:userName/><ns5:password/><ns5:lanIp/></ns5:nativeFilled></usi>";

// A SOAP 1.1 answer of the stand-in's style (other prefixes than the client's).
std::string Answer(const std::string& inner, const std::string& envelopeNs = "http://schemas.xmlsoap.org/soap/envelope/") {
    // The prefix S is bound to whichever namespace is passed, so `inner` can use S: itself, as the
    // fault bodies do, and the SOAP 1.2 case needs no more than another address.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><S:Envelope xmlns:S=\"" + envelopeNs +
           "\"><S:Body>" + inner + "</S:Body></S:Envelope>";
}

// Builds the answer element from the operation name, so "logout" gives `<o:logoutResponse>`. The
// prefixes i and c are declared here for use in `inner`; `return` and its siblings carry no
// prefix.
std::string Response(const std::string& op, const std::string& inner) {
    return "<o:" + op + "Response xmlns:o=\"http://service.platform.example/\" "
           "xmlns:i=\"http://schema.platform.example/schema/ServerLevelInvokeInfoSchema\" "
           "xmlns:c=\"http://schema.platform.example/\">" + inner + "</o:" + op + "Response>";
}

// GoogleTest builds a new fixture object for each test, so planned answers, logged requests and
// the context's memory of earlier answers do not pass from one test to the next.
class WireTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim_.Start({}));
        url_ = sim_.Url(platform_sim::kSessionServicePath);
        soap_ = NewSessionContext();
        ASSERT_NE(soap_, nullptr);
    }
    void TearDown() override { FreeSessionContext(soap_); }

    // The lock covers the lookup but not the use of the returned reference, so callers finish with
    // it, or copy it, before they make another call. At least one request must have been logged,
    // since back() on an empty container is undefined.
    const platform_sim::LoggedRequest& Last() {
        std::lock_guard<std::mutex> lock(sim_.State().mutex);
        return sim_.State().requests.back();
    }
    void Plan(const std::string& op, const FaultSpec& spec) {
        std::lock_guard<std::mutex> lock(sim_.State().mutex);
        sim_.State().faults[op] = spec;
    }
    // The plan is for a single request (`remaining` is 1), so the table-driven tests plan again
    // before each call. `body` is the complete HTTP body, which lets a test send text that is not
    // XML at all.
    void AnswerNextWith(const std::string& op, const std::string& body, int status = 0) {
        FaultSpec spec;
        spec.kind = FaultKind::Custom;
        spec.remaining = 1;
        spec.body = body;
        spec.httpStatus = status;
        Plan(op, spec);
    }
    // The user state and request live on this stack frame, which is enough because the stub has
    // sent them by the time it returns. The caller checks the returned code and releases the
    // context data after reading `resp`.
    int Logout(ns1__logoutResponse& resp) {
        ns5__UserStateInfoDefine usi(true);
        ns1__logout req;
        req.usi = &usi;
        return soap_call___ns1__logout(soap_, url_.c_str(), &req, &resp);
    }

    platform_sim::PlatformSim sim_;
    std::string url_;
    // Made in SetUp and freed in TearDown. One context serves all the calls of a fixture test, so
    // state left by one call can show in the next.
    struct soap* soap_ = nullptr;
};

// Compares the whole body as one string, so a changed prefix, a moved attribute or added white
// space fails here even if the XML would mean the same.
TEST_F(WireTest, LogoutRequestIsExactlyTheEnvelopeWithTheOwningUserState) {
    ns1__logoutResponse resp;
    ASSERT_EQ(Logout(resp), SOAP_OK);
    const auto& req = Last();
    EXPECT_EQ(req.body, std::string(kEnvelopeStart) + "<SOAP-ENV:Body><ns1:logout>" + kEmptyUsi +
                            "</ns1:logout></SOAP-ENV:Body></SOAP-ENV:Envelope>\r\n");
    EXPECT_EQ(req.method, "POST");
    EXPECT_EQ(req.path, platform_sim::kSessionServicePath);
    // The header must be present and hold two quote characters, an empty quoted string, rather
    // than be missing.
    EXPECT_EQ(req.Header("SOAPAction"), "\"\"");
    EXPECT_EQ(req.Header("Content-Type"), "text/xml; charset=utf-8");
    // The line break after the closing envelope tag is part of the body and so is counted in the
    // length.
    EXPECT_EQ(req.Header("Content-Length"), std::to_string(req.body.size()));
    EXPECT_EQ(req.Header("Connection"), "close");
    ReleaseContextData(soap_);
}

// The place of the user state differs by operation: prepareRun writes it last, while run and
// finishRun write it first. The order in which the members are assigned here has no bearing on the
// order written.
TEST_F(WireTest, ComputeRequestsWriteTheirChildrenInOrderWithSignedLongs) {
    ns5__UserStateInfoDefine usi(true);
    std::string body = std::string(kEnvelopeStart) + "<SOAP-ENV:Body>";

    ns1__prepareRun prepare;
    prepare.globalAssignedId = -5;
    prepare.threadNum = 2;
    prepare.usi = &usi;
    ns1__prepareRunResponse prepared;
    ASSERT_EQ(soap_call___ns1__prepareRun(soap_, url_.c_str(), &prepare, &prepared), SOAP_OK);
    EXPECT_EQ(Last().body, body + "<ns1:prepareRun><globalAssignedId>-5</globalAssignedId><threadNum>2</threadNum>" +
                               kEmptyUsi + "</ns1:prepareRun></SOAP-ENV:Body></SOAP-ENV:Envelope>\r\n");
    ReleaseContextData(soap_);

    unsigned char bytes[] = {1, 2, 3};
    xsd__base64Binary content;
    content.__ptr = bytes;
    content.__size = 3;
    // With these null the content element is written without attributes, as the expected text
    // below shows.
    content.id = content.type = content.options = nullptr;
    ns6__ArrayDefine array;
    array.byteArrayLength = 3;
    array.rtByteArrayContent = &content;
    ns6__InputParameterDefine in;
    in.inputByteArray = &array;
    ns1__run run;
    run.usi = &usi;
    run.in = &in;
    run.outputLength = 100;
    run.globalAssignedId = -1;
    run.funcId = 7;
    ns1__runResponse ran;
    ASSERT_EQ(soap_call___ns1__run(soap_, url_.c_str(), &run, &ran), SOAP_OK);
    EXPECT_EQ(Last().body, body + "<ns1:run>" + kEmptyUsi +
                               "<in><ns6:inputByteArray><ns6:byteArrayLength>3</ns6:byteArrayLength>"
                               "<ns6:rtByteArrayContent>AQID</ns6:rtByteArrayContent></ns6:inputByteArray></in>"
                               "<outputLength>100</outputLength><globalAssignedId>-1</globalAssignedId>"
                               "<funcId>7</funcId></ns1:run></SOAP-ENV:Body></SOAP-ENV:Envelope>\r\n");
    ReleaseContextData(soap_);

    // `run` reaches these objects through pointers, so changing them here changes the next
    // request. The data pointer stays set, so the size alone makes the content empty; the element
    // must still be written, as an opening and a closing tag.
    content.__size = 0;
    array.byteArrayLength = 0;
    ASSERT_EQ(soap_call___ns1__run(soap_, url_.c_str(), &run, &ran), SOAP_OK);
    EXPECT_NE(Last().body.find("<ns6:byteArrayLength>0</ns6:byteArrayLength><ns6:rtByteArrayContent></ns6:rtByteArrayContent>"),
              std::string::npos) << Last().body;
    ReleaseContextData(soap_);

    ns1__finishRun finish;
    finish.usi = &usi;
    // The largest 32-bit signed value, the upper end of what the id can hold; -5 and -1 above
    // cover the negative side.
    finish.globalAssignedId = 2147483647;
    ns1__finishRunResponse finished;
    ASSERT_EQ(soap_call___ns1__finishRun(soap_, url_.c_str(), &finish, &finished), SOAP_OK);
    EXPECT_EQ(Last().body, body + "<ns1:finishRun>" + kEmptyUsi +
                               "<globalAssignedId>2147483647</globalAssignedId></ns1:finishRun></SOAP-ENV:Body>"
                               "</SOAP-ENV:Envelope>\r\n");
    ReleaseContextData(soap_);
}

// Follows three calls on one context. The first sends no header but gets one back; the second
// therefore sends an empty one and gets none back; the third sends none again. The memory lasts
// for one answer and must outlive ReleaseContextData.
TEST_F(WireTest, RequestEchoesAnEmptyHeaderOnlyAfterAnAnswerThatCarriedOne) {
    ns1__logoutResponse resp;
    // Looks up the latest logged request each time it is called, so it has to be asked after the
    // call it is about.
    auto hasHeader = [&] { return Last().body.find("SOAP-ENV:Header") != std::string::npos; };

    sim_.State().answerWithHeader = true;
    ASSERT_EQ(Logout(resp), SOAP_OK);
    EXPECT_FALSE(hasHeader());  // a fresh context has none
    ReleaseContextData(soap_);  // the library releases after every call; the rule survives it

    sim_.State().answerWithHeader = false;
    ASSERT_EQ(Logout(resp), SOAP_OK);
    EXPECT_NE(Last().body.find("<SOAP-ENV:Header></SOAP-ENV:Header><SOAP-ENV:Body>"), std::string::npos)
        << Last().body;
    ReleaseContextData(soap_);

    // The previous answer had no header, so this request must drop it again.
    ASSERT_EQ(Logout(resp), SOAP_OK);
    EXPECT_FALSE(hasHeader());
    ReleaseContextData(soap_);
}

// Leniency ends at an outcome name the client does not know: that fails the call, while missing,
// repeated, reordered or unknown elements do not.
TEST_F(WireTest, OutcomeRecordIsReadLeniently) {
    struct Case {
        const char* name;
        std::string inner;
        bool ok;
        int value;
        const char* content;
    };
    // The outcomes read as success 0, failed 1 and exception 2, and the number may stand in place
    // of the name. A missing outcome gives 1, so an incomplete record is not taken for success. Of
    // repeated elements the first counts: 13007 followed by 9 stays 13007. An unknown element is
    // skipped together with its children.
    const Case cases[] = {
        {"failed with code", "<return><i:infoInvokeResult>failed</i:infoInvokeResult><i:infoContent>12106</i:infoContent>"
                             "<i:infoSource>x</i:infoSource></return>", true, 1, "12106"},
        {"number for a name", "<return><i:infoInvokeResult>2</i:infoInvokeResult></return>", true, 2, ""},
        {"reverse order, unknown and repeated elements",
         "<return><i:extra><deep>1</deep></i:extra><i:infoContent>13007</i:infoContent><i:infoContent>9</i:infoContent>"
         "<i:infoInvokeResult>exception</i:infoInvokeResult></return>", true, 2, "13007"},
        {"missing outcome reads as failed", "<return><i:infoContent>12103</i:infoContent></return>", true, 1, "12103"},
        {"success", "<return><i:infoInvokeResult>success</i:infoInvokeResult><i:infoContent>0</i:infoContent></return>",
         true, 0, "0"},
        {"unknown name fails the call", "<return><i:infoInvokeResult>fail</i:infoInvokeResult></return>", false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnswerNextWith("logout", Answer(Response("logout", c.inner)));
        ns1__logoutResponse resp;
        int r = Logout(resp);
        if (c.ok) {
            ASSERT_EQ(r, SOAP_OK);
            ASSERT_NE(resp.return_, nullptr);
            EXPECT_EQ(resp.return_->infoInvokeResult, c.value);
            EXPECT_EQ(resp.return_->infoContent, c.content);
        } else {
            // For a failing case `value` and `content` are not looked at; the release below still
            // runs, since a failed call can leave data in the context as well.
            EXPECT_NE(r, SOAP_OK);
        }
        ReleaseContextData(soap_);
    }
}

TEST_F(WireTest, UnusableAnswersGiveNonZeroAndLeaveTheResponseAtDefaults) {
    struct Case {
        const char* name;
        std::string body;
        int status;
    };
    const std::string fault11 = "<S:Fault><faultcode>S:Server</faultcode><faultstring>boom</faultstring></S:Fault>";
    // The fault sent with status 200 shows that the body is judged and not just the HTTP status.
    // The truncated answer stops at 150 characters, inside the opening tag of logoutResponse, so
    // its outcome never arrives. The mustUnderstand case has a usable body, but SOAP requires a
    // receiver to refuse a marked header entry it does not understand.
    const Case cases[] = {
        {"SOAP 1.1 fault", Answer(fault11), 500},
        {"SOAP 1.1 fault with status 200", Answer(fault11), 200},
        {"SOAP 1.2 fault", Answer("<S:Fault><S:Code><S:Value>S:Receiver</S:Value></S:Code><S:Reason><S:Text>boom</S:Text>"
                                  "</S:Reason></S:Fault>", "http://www.w3.org/2003/05/soap-envelope"), 500},
        {"wrong element", Answer(Response("login", "<return/>")), 200},
        {"malformed", "<S:Envelope><S:Body><unclosed></S:Body>", 200},
        {"truncated", Answer(Response("logout", "<return><i:infoInvokeResult>success</i:infoInvokeResult></return>")).substr(0, 150), 200},
        {"HTTP error without XML", "Service Unavailable", 503},
        {"mustUnderstand header", "<?xml version=\"1.0\"?><S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                  "<S:Header><h:x xmlns:h=\"urn:h\" S:mustUnderstand=\"1\">1</h:x></S:Header><S:Body>" +
                                      Response("logout", "<return/>") + "</S:Body></S:Envelope>", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnswerNextWith("logout", c.body, c.status);
        // Declared inside the loop, so a null `return_` below speaks for this case and is not left
        // from an earlier one.
        ns1__logoutResponse resp;
        EXPECT_NE(Logout(resp), SOAP_OK);
        EXPECT_EQ(resp.return_, nullptr);
        ReleaseContextData(soap_);
    }
}

// The answer element is there but empty, which counts as a successful call. Code that uses a
// response must therefore check `return_` even after SOAP_OK.
TEST_F(WireTest, AnswerWithoutReturnIsReadWithANullReturn) {
    AnswerNextWith("logout", Answer(Response("logout", "")));
    ns1__logoutResponse resp;
    EXPECT_EQ(Logout(resp), SOAP_OK);
    EXPECT_EQ(resp.return_, nullptr);
    ReleaseContextData(soap_);
}

// The number of bytes copied is the least of the claimed length, the bytes carried and the
// caller's capacity. A negative claim copies nothing.
TEST_F(WireTest, RunOutputCopyIsBoundedByContentLengthAndCapacity) {
    ns5__UserStateInfoDefine usi(true);
    ns1__run run;
    run.usi = &usi;
    auto output = [&](const std::string& length, const std::string& base64, int capacity) {
        AnswerNextWith("run", Answer(Response("run", "<return><c:outputByteArray><c:byteArrayLength>" + length +
                                                         "</c:byteArrayLength><c:rtByteArrayContent>" + base64 +
                                                         "</c:rtByteArrayContent></c:outputByteArray></return>")));
        ns1__runResponse resp;
        EXPECT_EQ(soap_call___ns1__run(soap_, url_.c_str(), &run, &resp), SOAP_OK);
        // Sized for the largest capacity passed below, 8; a case with more room needs a larger
        // buffer.
        char out[8] = {};
        int n = CopyRunOutput(resp.return_, out, capacity);
        // `out` already holds its own copy, so the response may go before the result string is
        // built.
        ReleaseContextData(soap_);
        return std::make_pair(n, std::string(out, n));
    };
    EXPECT_EQ(output("3", "AQID", 8), std::make_pair(3, std::string("\1\2\3")));
    EXPECT_EQ(output("10", "AQID", 8).first, 3);   // more claimed than carried
    EXPECT_EQ(output("3", "AQID", 2).first, 2);    // more than the caller holds
    EXPECT_EQ(output("-4", "AQID", 8).first, 0);
    EXPECT_EQ(output("2", "", 8).first, 0);
}

// The base64 text of the answer as the service may write it: any padding, blanks and line
// breaks between digits; anything else fails the call.
TEST_F(WireTest, RunOutputBase64IsDecodedWhateverItsLayout) {
    ns5__UserStateInfoDefine usi(true);
    ns1__run run;
    run.usi = &usi;
    // The claimed 99999 and the 70000 byte buffer both exceed the largest output here, 61440, so
    // the decoded text alone decides how much is copied. When the call fails, `bytes` is left
    // untouched.
    auto decoded = [&](const std::string& base64, std::string* bytes) {
        AnswerNextWith("run", Answer(Response("run", "<return><c:outputByteArray><c:byteArrayLength>99999"
                                                     "</c:byteArrayLength><c:rtByteArrayContent>" + base64 +
                                                     "</c:rtByteArrayContent></c:outputByteArray></return>")));
        ns1__runResponse resp;
        const int result = soap_call___ns1__run(soap_, url_.c_str(), &run, &resp);
        if (result == SOAP_OK) {
            std::vector<char> out(70000);
            bytes->assign(out.data(), CopyRunOutput(resp.return_, out.data(), static_cast<int>(out.size())));
        }
        ReleaseContextData(soap_);
        return result == SOAP_OK;
    };
    struct Case {
        const char* text;
        bool ok;
        const char* bytes;
    };
    // Two digits without padding hold 12 bits, enough for one byte, so "AQ" passes; a lone "A" has
    // 6 bits and fails. Digits after padding fail, and so does a character reference, even though
    // `&#65;` stands for the valid digit A. Expected bytes are compared as a C string, so a case
    // here cannot contain a zero byte.
    const Case cases[] = {
        {"AQID", true, "\1\2\3"}, {"AQ==", true, "\1"}, {"AQI=", true, "\1\2"}, {"AQ", true, "\1"},
        {" A Q\r\nI D\t", true, "\1\2\3"}, {"AQIDBA==\n", true, "\1\2\3\4"}, {"", true, ""},
        {"A", false, ""}, {"AQ*D", false, ""}, {"AQ==AQ", false, ""}, {"AQ&#65;D", false, ""}};
    for (const Case& c : cases) {
        std::string bytes;
        EXPECT_EQ(decoded(c.text, &bytes), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(bytes, c.bytes) << c.text;
        }
    }
    // A whole record's worth with line breaks, spread over more than one read of the socket.
    std::string expected(61440, '\0'), text;
    // i * 131 alone repeats after 256 bytes; the shifted term changes the pattern every 512, so a
    // block that is lost, doubled or out of place shows up in the comparison.
    for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<char>(i * 131 + (i >> 9));
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // 61440 is a multiple of 3, so i + 2 stays in range and no padding is needed. Another length
    // would need both handled.
    for (size_t i = 0; i < expected.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(expected[i]) << 16) |
                           (static_cast<unsigned char>(expected[i + 1]) << 8) | static_cast<unsigned char>(expected[i + 2]);
        for (int shift : {18, 12, 6, 0}) text += alphabet[(v >> shift) & 63];
        // Breaks the line after 57 input bytes, which is 19 groups or 76 digits; the first break
        // follows the group at i = 54.
        if (i % 57 == 54) text += "\r\n";
    }
    std::string bytes;
    ASSERT_TRUE(decoded(text, &bytes));
    EXPECT_EQ(bytes, expected);
}

// A chunked answer whose chunks end inside the base64 text decodes the same as a whole one.
TEST_F(WireTest, RunOutputInSmallChunksDecodesWhole) {
    std::string expected(61440, '\0');
    // The added term moves the pattern by one for each 256 bytes, so no two of the 240 blocks are
    // alike and a misplaced one is noticed.
    for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<char>(i * 29 + (i >> 8));
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < expected.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(expected[i]) << 16) |
                           (static_cast<unsigned char>(expected[i + 1]) << 8) | static_cast<unsigned char>(expected[i + 2]);
        for (int shift : {18, 12, 6, 0}) text += alphabet[(v >> shift) & 63];
    }
    const std::string answer =
        Answer(Response("run", "<return><c:outputByteArray><c:byteArrayLength>61440</c:byteArrayLength>"
                               "<c:rtByteArrayContent>" + text + "</c:rtByteArrayContent></c:outputByteArray></return>"));
    // Declared after `answer`, which the handler captures by reference, so the server is destroyed
    // first and cannot read a string that is gone.
    LoopbackHttpServer server;
    server.Routes().Post(platform_sim::kSessionServicePath, [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/xml; charset=utf-8", [&](size_t offset, httplib::DataSink& sink) {
            // `offset` is the number of body bytes already sent. done() writes the closing chunk,
            // without which the client would not see the end of the body.
            if (offset >= answer.size()) {
                sink.done();
                return true;
            }
            // Uneven chunks, from a few bytes to more than a wide step.
            const size_t size = std::min<size_t>(offset % 3 == 0 ? 5 : 37 + offset % 61, answer.size() - offset);
            // From offset 0 the chunks are 5, 42, 84 and 46 bytes long, so their ends fall at
            // varying places within the groups of four digits. A failed write returns false, which
            // stops the sending.
            return sink.write(answer.data() + offset, size);
        });
    });
    ASSERT_TRUE(server.Start());
    ns5__UserStateInfoDefine usi(true);
    ns1__run run;
    run.usi = &usi;
    ns1__runResponse resp;
    ASSERT_EQ(soap_call___ns1__run(soap_, server.Url(platform_sim::kSessionServicePath).c_str(), &run, &resp), SOAP_OK);
    std::vector<char> out(expected.size());
    ASSERT_EQ(CopyRunOutput(resp.return_, out.data(), static_cast<int>(out.size())), static_cast<int>(expected.size()));
    EXPECT_TRUE(std::equal(out.begin(), out.end(), expected.begin()));
    ReleaseContextData(soap_);
}

// Sizes around the groups of three, and a whole record: the text the service receives decodes
// (bit by bit, the slow way) to the input, and the client's reader turns it back too.
TEST_F(WireTest, RunInputBase64RoundTripsThroughTheService) {
    ns5__UserStateInfoDefine usi(true);
    // The service refuses a run without a session; what matters is the text it received.
    for (int size : {1, 2, 3, 4, 5, 61440}) {
        std::vector<unsigned char> input(size);
        for (int i = 0; i < size; ++i) input[i] = static_cast<unsigned char>(i * 7 + size);
        xsd__base64Binary content;
        soap_default_xsd__base64Binary(nullptr, &content);
        content.__ptr = input.data();
        content.__size = size;
        ns6__ArrayDefine array;
        array.byteArrayLength = size;
        array.rtByteArrayContent = &content;
        ns6__InputParameterDefine in;
        in.inputByteArray = &array;
        ns1__run run;
        run.usi = &usi;
        run.in = &in;
        run.outputLength = size;
        ns1__runResponse ran;
        ASSERT_EQ(soap_call___ns1__run(soap_, url_.c_str(), &run, &ran), SOAP_OK);
        ReleaseContextData(soap_);
        // A copy, because the second call in this pass logs another request.
        const std::string body = Last().body;
        // 24 is the length of the opening tag searched for, so `start` is the first digit. The
        // text runs to the next '<', which opens the closing tag.
        const size_t start = body.find("<ns6:rtByteArrayContent>") + 24;
        const std::string text = body.substr(start, body.find('<', start) - start);
        // Rounds up to whole groups of four digits: 4 bytes make 2 groups, so 8 digits, and 61440
        // bytes make 81920.
        EXPECT_EQ(text.size(), static_cast<size_t>((size + 2) / 3 * 4)) << size;
        const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::vector<unsigned char> sent;
        unsigned bits = 0, count = 0;
        for (char c : text) {
            if (c == '=') break;
            bits = (bits << 6) | static_cast<unsigned>(alphabet.find(c));
            // `count` is the number of bits not yet given out. Over one group it goes 6, then 12
            // down to 4, 10 down to 2, and 8 down to 0, giving three bytes. The cast drops bits
            // already used, and the spare bits before any padding are never pushed.
            if ((count += 6) >= 8) sent.push_back(static_cast<unsigned char>(bits >> (count -= 8)));
        }
        EXPECT_EQ(sent, input) << size;
        // Read back with the client's own reader, from an answer holding the same text.
        AnswerNextWith("run", Answer(Response("run", "<return><c:outputByteArray><c:byteArrayLength>" +
                                                         std::to_string(size) + "</c:byteArrayLength><c:rtByteArrayContent>" +
                                                         text + "</c:rtByteArrayContent></c:outputByteArray></return>")));
        // Sends the same request again; this time the planned answer carries the digits taken from
        // the first one.
        ASSERT_EQ(soap_call___ns1__run(soap_, url_.c_str(), &run, &ran), SOAP_OK);
        std::vector<unsigned char> out(size);
        ASSERT_EQ(CopyRunOutput(ran.return_, out.data(), size), size);
        EXPECT_EQ(out, input) << size;
        ReleaseContextData(soap_);
    }
}

// Leading blanks, a minus sign and trailing text are accepted. Zero does not count as a code, and
// 99999999999, too large for an int, is refused rather than wrapped.
TEST(PlatformCodeTest, OnlyALeadingNonZeroNumberIsACode) {
    struct Case {
        const char* text;
        bool ok;
        int code;
    };
    const Case cases[] = {{"12106", true, 12106}, {" 13007 trailing", true, 13007}, {"-3", true, -3},
                          {"", false, 0}, {"abc", false, 0}, {"0", false, 0}, {"99999999999", false, 0}};
    for (const Case& c : cases) {
        std::string text = c.text;
        int code = 0;
        EXPECT_EQ(ReadPlatformCode(&text, &code), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(code, c.code) << c.text;
        }
    }
    int code = 0;
    // A missing text is treated like one without a code, so a caller may pass a null pointer.
    EXPECT_FALSE(ReadPlatformCode(nullptr, &code));
}

}  // namespace

namespace {

// The buffer holds the full HTTP message, status line and headers included. The same bytes are
// read as two different operations, so it is the operation passed in that decides which answer
// element is accepted.
TEST(AnswerFromMemoryTest, ReadsAnHttpAnswerAsTheStubDoes) {
    struct soap* soap = NewSessionContext();
    ASSERT_NE(soap, nullptr);
    std::string body = Answer(Response("finishRun", "<return><i:infoInvokeResult>success</i:infoInvokeResult></return>"));
    std::string http = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) +
                       "\r\n\r\n" + body;
    EXPECT_EQ(ReadSessionAnswer(soap, SessionOperation::FinishRun, http.data(), http.size()), SOAP_OK);
    ReleaseContextData(soap);
    EXPECT_NE(ReadSessionAnswer(soap, SessionOperation::Run, http.data(), http.size()), SOAP_OK);  // wrong element
    ReleaseContextData(soap);
    // Half the message ends inside the body while Content-Length still announces all of it, so the
    // read must fail instead of returning a partial record.
    EXPECT_NE(ReadSessionAnswer(soap, SessionOperation::FinishRun, http.data(), http.size() / 2), SOAP_OK);
    ReleaseContextData(soap);
    FreeSessionContext(soap);
}

}  // namespace
