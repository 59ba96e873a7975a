// Serializers of the list entries' texts for the generated user service code (declared by
// soapcpp2 for the extern type in UserServiceWire.gsoap.h, at global scope as it declares them).
//
// A list of 100,000 services carries 1.5 million texts, and the runtime's reader takes them a
// character at a time. Here a text in the plain form is copied in one go: printable ASCII, tab
// or line feed up to its end tag, all in the buffer the runtime has read. Anything else (a
// character or entity reference, CDATA, markup, a control or non-ASCII byte, a text reaching past
// the buffer or the text bound) is left unread for the runtime's reader, which then decides as
// it always does.

#include "UserSoapH.h"

#include <cstring>

namespace {

// Bytes a plain text holds.
struct PlainTable {
    bool plain[256];
    PlainTable() {
        for (int c = 0; c < 256; ++c) plain[c] = c >= 0x20 && c < 0x7F && c != '<' && c != '&';
        plain[static_cast<unsigned char>('\t')] = plain[static_cast<unsigned char>('\n')] = true;
    }
};
const PlainTable kPlain;

// The plain text ahead in the context's buffer, up to an end tag: its length, or -1.
long PlainTextAhead(struct soap* soap) {
    if (soap->ahead) return -1;  // a character the tag reader looked at comes first
    const auto* text = reinterpret_cast<const unsigned char*>(soap->buf) + soap->bufidx;
    const size_t available = soap->buflen - soap->bufidx;
    size_t n = 0;
    while (n < available && kPlain.plain[text[n]]) ++n;
    if (n + 1 >= available || text[n] != '<' || text[n + 1] != '/') return -1;
    if (soap->maxlength > 0 && n > static_cast<size_t>(soap->maxlength)) return -1;
    return static_cast<long>(n);
}

}  // namespace

void soap_default_ListText(struct soap*, char** a) { *a = nullptr; }

void soap_serialize_ListText(struct soap*, char* const*) {}

const char* soap_ListText2s(struct soap*, char* s) { return s; }

int soap_s2ListText(struct soap* soap, const char* s, char** a) {
    *a = soap_strdup(soap, s);
    return s && !*a ? soap->error : SOAP_OK;
}

int soap_out_ListText(struct soap* soap, const char* tag, int id, char* const* a, const char* type) {
    return soap_outstring(soap, tag, id, a, type, SOAP_TYPE_ListText);
}

char** soap_in_ListText(struct soap* soap, const char* tag, char** a, const char* type) {
    (void)type;  // any xsi:type: reading is lenient
    if (soap_element_begin_in(soap, tag, 1, nullptr)) return nullptr;
    if (!a && !(a = static_cast<char**>(soap_malloc(soap, sizeof(char*))))) return nullptr;
    *a = nullptr;
    // References between elements are no part of this service: such an element reads as absent.
    if (soap->null || *soap->href) {
        if (soap->body && soap_element_end_in(soap, tag)) return nullptr;
        return a;
    }
    if (!soap->body) {
        *a = soap_strdup(soap, "");
        return *a ? a : nullptr;
    }
    const long plain = PlainTextAhead(soap);
    if (plain >= 0) {
        char* copy = static_cast<char*>(soap_malloc(soap, static_cast<size_t>(plain) + 1));
        if (!copy) return nullptr;
        std::memcpy(copy, soap->buf + soap->bufidx, static_cast<size_t>(plain));
        copy[plain] = '\0';
        soap->bufidx += static_cast<size_t>(plain);  // the end tag's '<' is the next to read
        *a = copy;
    } else if (!(*a = soap_string_in(soap, 1, 0, -1, nullptr))) {
        return nullptr;
    }
    if (soap_element_end_in(soap, tag)) return nullptr;
    return a;
}
