// Serializers of xsd:base64Binary for the generated session service code (declared by soapcpp2
// for the extern type in SessionServiceWire.gsoap.h, at global scope as it declares them).

#include "SessionSoapH.h"
#include "session_gateway/Base64Groups.h"

#include <algorithm>
#include <cstring>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Character classes of the decoder: 0..63 a digit; the rest below.
constexpr unsigned char kSpace = 64, kPad = 65, kEnd = 66, kBad = 255;

struct DecodeTable {
    unsigned char value[256];
    DecodeTable() {
        std::memset(value, kBad, sizeof value);
        for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<unsigned char>(i);
        value[static_cast<unsigned char>(' ')] = value[static_cast<unsigned char>('\t')] = kSpace;
        value[static_cast<unsigned char>('\r')] = value[static_cast<unsigned char>('\n')] = kSpace;
        value[static_cast<unsigned char>('=')] = kPad;
        value[static_cast<unsigned char>('<')] = kEnd;
    }
};
const DecodeTable kDecode;

size_t EncodedLength(size_t n) { return (n + 2) / 3 * 4; }

// Writes the base64 text of the bytes through the context, a buffer at a time.
int PutBase64(struct soap* soap, const unsigned char* bytes, size_t n) {
    if (!bytes || n == 0) return SOAP_OK;
    // The length-counting pass only needs the number of characters.
    if ((soap->mode & SOAP_IO_LENGTH) && !soap->fpreparesend && !soap->ffiltersend) {
        soap->count += EncodedLength(n);
        return SOAP_OK;
    }
    char out[8192];
    size_t i = 0;
    // Whole groups a buffer at a time; the last one or two bytes below.
    while (n - i >= 3) {
        const size_t taken = EncodeBase64Groups(bytes + i, std::min(n - i, sizeof out / 4 * 3), out);
        i += taken;
        if (soap_send_raw(soap, out, taken / 3 * 4)) return soap->error;
    }
    size_t used = 0;
    if (i < n) {
        const unsigned v = (bytes[i] << 16) | (i + 1 < n ? bytes[i + 1] << 8 : 0);
        out[used] = kAlphabet[v >> 18];
        out[used + 1] = kAlphabet[(v >> 12) & 63];
        out[used + 2] = i + 1 < n ? kAlphabet[(v >> 6) & 63] : '=';
        out[used + 3] = '=';
        used += 4;
    }
    return used ? soap_send_raw(soap, out, used) : SOAP_OK;
}

// Decodes an element's base64 text; digits go straight into a buffer of the context's memory.
class Base64Reader {
public:
    explicit Base64Reader(struct soap* soap) : m_soap(soap) {}

    // Decodes the element's text up to the '<' that follows it, which is left for the end tag.
    // Reads the context's buffer in place and refills it the way the runtime's own character
    // reader does (soap_recv once it is used up). False with soap->error set on bad text.
    bool Read(Base64Bytes* a) {
        struct soap* soap = m_soap;
        // A character the tag reader looked at but did not take comes first.
        if (soap->ahead) {
            if (soap->ahead == '<') return Finish(a);
            if (!Grow(3)) return false;
            const Step step = Take(kDecode.value[static_cast<unsigned char>(soap->ahead)]);
            soap->ahead = 0;
            if (step == Step::Bad) return Fail(SOAP_TYPE);
        }
        for (;;) {
            if (soap->bufidx >= soap->buflen && soap_recv(soap)) return Fail(SOAP_EOF);
            const auto* text = reinterpret_cast<const unsigned char*>(soap->buf) + soap->bufidx;
            const size_t available = soap->buflen - soap->bufidx;
            // Room for every digit of this buffer, so the loops below need no checks.
            if (!Grow(available / 4 * 3 + 3)) return false;
            size_t i = 0;
            for (;;) {
                // Whole groups of four digits: the common case.
                if (m_digits == 0 && !m_padded) {
                    const size_t taken = DecodeBase64Groups(text + i, available - i, m_out + m_size);
                    i += taken;
                    m_size += taken / 4 * 3;
                }
                if (i == available) break;
                const Step step = Take(kDecode.value[text[i]]);
                if (step == Step::End) {
                    soap->bufidx += i;
                    return Finish(a);
                }
                ++i;
                if (step == Step::Bad) {
                    soap->bufidx += i;
                    return Fail(SOAP_TYPE);
                }
            }
            soap->bufidx = soap->buflen;
        }
    }

private:
    enum class Step { More, End, Bad };

    Step Take(unsigned char c) {
        if (c == kEnd) return Step::End;
        if (c == kSpace) return Step::More;
        if (c == kPad) {
            m_padded = true;
            return Step::More;
        }
        if (c == kBad || m_padded) return Step::Bad;  // no base64, or a digit after the padding
        m_acc = (m_acc << 6) | c;
        if (++m_digits == 4) {
            m_out[m_size] = static_cast<unsigned char>(m_acc >> 16);
            m_out[m_size + 1] = static_cast<unsigned char>(m_acc >> 8);
            m_out[m_size + 2] = static_cast<unsigned char>(m_acc);
            m_size += 3;
            m_digits = 0;
            m_acc = 0;
        }
        return Step::More;
    }

    bool Finish(Base64Bytes* a) {
        if (m_digits == 1) return Fail(SOAP_TYPE);  // a lone digit holds no byte
        if (m_digits == 2) m_out[m_size++] = static_cast<unsigned char>(m_acc >> 4);
        if (m_digits == 3) {
            m_out[m_size++] = static_cast<unsigned char>(m_acc >> 10);
            m_out[m_size++] = static_cast<unsigned char>(m_acc >> 2);
        }
        a->__ptr = m_size ? m_out : nullptr;
        a->__size = static_cast<int>(m_size);
        return true;
    }

    bool Fail(int error) {
        m_soap->error = error;
        return false;
    }

    bool Grow(size_t need) {
        if (m_size + need <= m_capacity) return true;
        if (m_size + need > static_cast<size_t>(0x7FFFFFFF)) return Fail(SOAP_EOM);
        size_t more = m_capacity ? m_capacity * 2 : 65536;
        while (more < m_size + need) more *= 2;
        auto* bigger = static_cast<unsigned char*>(soap_malloc(m_soap, more));
        if (!bigger) return Fail(SOAP_EOM);
        if (m_size) std::memcpy(bigger, m_out, m_size);
        m_out = bigger;
        m_capacity = more;
        return true;
    }

    struct soap* m_soap;
    unsigned char* m_out = nullptr;
    size_t m_capacity = 0, m_size = 0;
    unsigned m_acc = 0;
    int m_digits = 0;  // of the group in progress
    bool m_padded = false;
};

}  // namespace

void soap_default_xsd__base64Binary(struct soap* soap, Base64Bytes* a) {
    a->__ptr = nullptr;
    a->__size = 0;
    a->id = a->type = a->options = nullptr;
    a->soap = soap;
}

void soap_serialize_xsd__base64Binary(struct soap*, const Base64Bytes*) {}

int soap_out_xsd__base64Binary(struct soap* soap, const char* tag, int id, const Base64Bytes* a, const char* type) {
    if (soap_element_begin_out(soap, tag, id, type) ||
        PutBase64(soap, a->__ptr, a->__size > 0 ? static_cast<size_t>(a->__size) : 0))
        return soap->error;
    return soap_element_end_out(soap, tag);
}

Base64Bytes* soap_in_xsd__base64Binary(struct soap* soap, const char* tag, Base64Bytes* a, const char* type) {
    if (soap_element_begin_in(soap, tag, 1, nullptr)) return nullptr;
    if (*soap->type && soap_match_tag(soap, soap->type, type) && soap_match_tag(soap, soap->type, ":base64Binary") &&
        soap_match_tag(soap, soap->type, ":base64")) {
        soap->error = SOAP_TYPE;
        return nullptr;
    }
    if (*soap->href) {  // references and attachments are not part of this service
        soap->error = SOAP_TYPE;
        return nullptr;
    }
    if (!a && !(a = SessionSoap::soap_new_xsd__base64Binary(soap))) return nullptr;
    soap_default_xsd__base64Binary(soap, a);
    if (soap->body && (!Base64Reader(soap).Read(a) || soap_element_end_in(soap, tag))) return nullptr;
    return a;
}

const char* soap_xsd__base64Binary2s(struct soap* soap, Base64Bytes a) {
    return soap_s2base64(soap, a.__ptr, nullptr, a.__size);
}

int soap_s2xsd__base64Binary(struct soap* soap, const char* s, Base64Bytes* a) {
    a->__ptr = reinterpret_cast<unsigned char*>(const_cast<char*>(soap_base642s(soap, s, nullptr, 0, &a->__size)));
    return a->__ptr ? SOAP_OK : soap->error;
}

