#pragma once
// How much of the user web service's answers the library takes. An answer past any bound fails
// its operation as an unreachable service would, so a hostile or broken server can neither fill
// memory nor plant texts longer than the hall's records hold.

#include <cstddef>

// The whole answer of an operation that returns one record, and of the two list operations,
// sized for 200,000 entries of up to 2 KiB each (a service list's entries are a few hundred bytes).
inline constexpr std::size_t USER_ANSWER_MAX_BYTES = 1024 * 1024;
inline constexpr std::size_t USER_LIST_MAX_ENTRIES = 200000;
inline constexpr std::size_t USER_LIST_ENTRY_MAX_BYTES = 2048;
inline constexpr std::size_t USER_LIST_ANSWER_MAX_BYTES =
    USER_LIST_MAX_ENTRIES * USER_LIST_ENTRY_MAX_BYTES + USER_ANSWER_MAX_BYTES;

// Any one text of an answer, while it is read (UTF-8 bytes): room for the longest kept text.
inline constexpr long USER_ANSWER_MAX_TEXT_BYTES = 64 * 1024;

// Kept texts, in the hall's bytes without the terminating NUL. A text longer than the hall's own
// field (a tree node's name, a version) still arrives: the hall cuts it to its field. Past these
// bounds a text is refused, so no answer can plant an unbounded text in a record.
inline constexpr std::size_t TEXT_BOUND_DEFAULT = 259;
inline constexpr std::size_t TEXT_BOUND_SIGNATURE = 261;       // the user block's signature
inline constexpr std::size_t TEXT_BOUND_NOTES = 64 * 1024 - 1; // release notes, shown whole
