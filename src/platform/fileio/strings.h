// String comparison of the formatting and I/O library.
#pragma once

// Compares s1 from index start1 with s2 from index start2, byte by byte as unsigned
// characters; with caseSensitive 0 the ASCII letters compare without regard to case.
// Returns a negative number, 0 or a positive number as the first text sorts before, equal
// to or after the second. A null text reads as the empty text; a start index below 0 reads
// as 0 and one beyond the end of its text as the end.
int CompareStrings(const char* s1, int start1, const char* s2, int start2, int caseSensitive);
