// The program's text bytes as Qt text, decoded as everything that shows a text decodes it
// (common/utf8.h): UTF-8 when the bytes are valid UTF-8, else Latin-1.
#pragma once

#include "common/utf8.h"

#include <QString>

#include <string>
#include <string_view>

namespace vpqt {

inline QString programText(std::string_view bytes) {
  if (utf8::isValid(bytes)) return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  const std::string text = utf8::decode(bytes);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace vpqt
