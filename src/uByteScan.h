#pragma once

#include <cstddef>

// Searches over whole files, sixteen bytes at a time where the processor allows it.

// The first CR or LF in [From, End), or End.
const char *FindLineBreak(const char *From, const char *End);

// The first "-->" in [From, End), or End.
const char *FindArrow(const char *From, const char *End);

// The first byte above 0x7F in [From, End), or End.
const char *FindNonAscii(const char *From, const char *End);
