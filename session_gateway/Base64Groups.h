#pragma once
// Base64 of whole groups (three bytes, four digits) at memory speed: the bulk of a run's 61,440
// bytes each way. Padding, blanks, line breaks and the last short group are the caller's.

#include <cstddef>

// Encodes the leading whole groups of three bytes; returns the bytes taken (a multiple of 3).
// Writes four digits per group.
std::size_t EncodeBase64Groups(const unsigned char* bytes, std::size_t size, char* text);

// Decodes the leading groups of four plain digits, up to the first group that holds anything
// else (padding, a blank, an end tag, a stray byte); returns the characters taken (a multiple of
// 4). Writes three bytes per group.
std::size_t DecodeBase64Groups(const unsigned char* text, std::size_t size, unsigned char* bytes);

// The same, one group at a time on any processor; the functions above take wider steps where
// the processor has them.
std::size_t EncodeBase64GroupsPlain(const unsigned char* bytes, std::size_t size, char* text);
std::size_t DecodeBase64GroupsPlain(const unsigned char* text, std::size_t size, unsigned char* bytes);
