// INI-file reader of our run-time engine (read-only use).
//
// Accepted syntax, the same for the settings file and the language files:
//   - a UTF-8 byte-order mark at the start of the file is skipped;
//   - lines end at LF, CR LF or a lone CR; a line longer than 255 bytes is read as its
//     first 255 (fewer where a UTF-8 letter would be split: the cut goes before it); a NUL
//     byte ends the readable part of its line;
//   - blanks are the space and the tab;
//   - a line whose first non-blank character is ';' is a comment;
//   - a line "[" name "]" (blanks around it allowed) starts the section of that name; blanks
//     inside the brackets around the name are dropped; a section named twice is one section;
//   - any other line with '=' is an item: key = the text before the first '=', value = the
//     text after it, both without surrounding blanks; a value enclosed in double quotes
//     loses them (key = "" is an item with the empty text); an unquoted empty value, an empty
//     key, a line before the first section and every other line hold no item;
//   - of two equal keys in one section the first counts;
//   - section and key names match without regard to (ASCII) letter case and surrounding
//     blanks.
#pragma once

// A handle to an INI object; 0 names none. Handles of disposed objects are never reused,
// so a stale or made-up handle is refused instead of reaching freed memory.
using IniText = int;

namespace iniErr {
constexpr int noError = 0;
constexpr int invalidHandle = -1;
constexpr int fileNotFound = -2;      // missing, unreadable, or not a regular file
constexpr int notANumber = -3;        // Ini_GetDouble: the value is no decimal number
constexpr int nullArgument = -4;
}  // namespace iniErr

// A new, empty INI object. automaticSorting is accepted and ignored (sections and items
// keep file order). Returns 0 only when no object can be made.
IniText Ini_New(int automaticSorting);

// Reads the file into the object, replacing what it held. 0 when the file was read
// (an empty file reads as no sections), a negative iniErr otherwise (the object then holds
// nothing).
int Ini_ReadFromFile(IniText handle, const char* pathName);

// Number of sections, 0 for none or for an invalid handle.
int Ini_NumberOfSections(IniText handle);

// Number of items of the named section, 0 for a missing section or an invalid handle.
int Ini_NumberOfItems(IniText handle, const char* sectionName);

// Points *value at the stored value text of the item (valid until the object is disposed
// or re-read). 1 when found; 0 when the section or key is missing (*value is then null);
// negative for an invalid handle or a null argument.
int Ini_GetPointerToRawString(IniText handle, const char* sectionName, const char* tagName,
                              const char** value);

// The item's value as a real: a decimal number text (optional sign, digits with an optional
// point, optional exponent; no hexadecimal forms, infinities or NaN; within the range of a
// double). 1 when found and converted; 0 when missing; iniErr::notANumber when the value
// is not such a text. *value is changed only when 1 is returned.
int Ini_GetDouble(IniText handle, const char* sectionName, const char* tagName, double* value);

// Releases the object; an invalid or already disposed handle is ignored.
void Ini_Dispose(IniText handle);

// Tests: number of INI objects alive (every reader must release what it made).
int Ini_LiveObjectCount();
