#include "platform/NamedMutex.h"

NamedMutex::NamedMutex(std::string name) : m_name(std::move(name)) {}
NamedMutex::~NamedMutex() = default;
std::string NamedMutex::LockPathFor(const std::string&) { return {}; }
