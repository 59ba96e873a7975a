/*
 * Implements the lookups on the shared state: headers in a logged request, the countdown of
 * planned faults, the seed file, and fault kinds by name.
 */
#include "tools/platform_sim/SimState.h"

#include <strings.h>

namespace platform_sim {

std::optional<std::string> LoggedRequest::Header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
  }
  return std::nullopt;
}

FaultSpec SimState::TakeFault(const std::string& operation) {
  auto it = faults.find(operation);
  if (it == faults.end()) return {};
  // Copied first, because the erase below destroys the stored entry.
  FaultSpec spec = it->second;
  // With remaining 2, the first call leaves 1 and the second reaches 0 and removes the plan. A
  // value of -1 fails the first test and is never counted down.
  if (it->second.remaining > 0 && --it->second.remaining == 0) faults.erase(it);
  return spec;
}

bool SimState::LoadSeed(const std::string& path, std::string* error) {
  pugi::xml_parse_result result = seed.load_file(path.c_str());
  if (!result) {
    // The message is optional; a null error pointer is accepted.
    if (error) *error = path + ": " + result.description();
    return false;
  }
  return true;
}

std::optional<FaultKind> FaultKindFromName(const std::string& name) {
  static const std::pair<const char*, FaultKind> kNames[] = {
      {"none", FaultKind::None},
      {"soap_fault", FaultKind::SoapFault},
      {"slow", FaultKind::Slow},
      {"failed", FaultKind::Failed},
      {"taken_over", FaultKind::TakenOver},
      {"malformed", FaultKind::Malformed},
      {"truncated", FaultKind::Truncated},
      {"http_error", FaultKind::HttpError},
      {"wrong_element", FaultKind::WrongElement},
      {"oversized", FaultKind::Oversized},
      {"custom", FaultKind::Custom},
  };
  for (const auto& [text, kind] : kNames) {
    if (name == text) return kind;
  }
  return std::nullopt;
}

}  // namespace platform_sim
