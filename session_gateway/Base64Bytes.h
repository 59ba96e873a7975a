#pragma once
// The session service's xsd:base64Binary in memory: bytes carried inline as base64 text (id,
// type and options stay null: never an attachment). Its serializers (soap_in_, soap_out_ ...)
// are ours and work on whole runs of the context's buffers, so 61,440 bytes are encoded and
// decoded at memory speed.

struct soap;

class Base64Bytes {
public:
    unsigned char* __ptr;
    int __size;
    char* id;
    char* type;
    char* options;
    struct soap* soap;
};
