#include <libxml/encoding.h>

#include <string>

#include "platform/Text1252.h"
#include "platform/XmlEncodings.h"

namespace trasvelo::platform {

namespace {

// Built without iconv, libxml2 knows UTF-8, UTF-16 and ISO-8859-x, but not
// windows-1252. These follow iconv's windows-1252: the five bytes that it
// leaves undefined (0x81 0x8D 0x8F 0x90 0x9D) are errors both ways, so that
// the parser refuses them and the writer escapes what has no byte, as on
// Linux. Both return the bytes written, or -2 at the first character that
// has no counterpart, with *inlen and *outlen saying how far they got.

bool Undefined(unsigned char b) {
  return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

int FromWindows1252(unsigned char* out, int* outlen, const unsigned char* in, int* inlen) {
  int i = 0;
  int o = 0;
  int result = 0;
  for (; i < *inlen; ++i) {
    if (in[i] < 0x80) {  // ASCII, most of a document, as it is
      if (o == *outlen)
        break;
      out[o++] = in[i];
      continue;
    }
    if (Undefined(in[i])) {
      result = -2;
      break;
    }
    const std::string utf8 =
        Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(in + i), 1));
    if (o + static_cast<int>(utf8.size()) > *outlen)
      break;
    for (char c : utf8)
      out[o++] = static_cast<unsigned char>(c);
  }
  *inlen = i;
  *outlen = o;
  return result < 0 ? result : o;
}

int ToWindows1252(unsigned char* out, int* outlen, const unsigned char* in, int* inlen) {
  if (in == nullptr) {  // the end of the output: nothing to flush
    *outlen = 0;
    *inlen = 0;
    return 0;
  }
  int i = 0;
  int o = 0;
  int result = 0;
  while (i < *inlen && o < *outlen) {
    const unsigned char lead = in[i];
    if (lead < 0x80) {  // ASCII, most of a document, as it is
      out[o++] = lead;
      ++i;
      continue;
    }
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (i + length > *inlen)
      break;  // the rest of this character comes with the next call
    const std::string_view character(reinterpret_cast<const char*>(in + i),
                                     static_cast<size_t>(length));
    const std::string byte = Utf8To1252(character);
    const bool question = character == "?";
    if (byte.size() != 1 || (byte[0] == '?' && !question) ||
        Undefined(static_cast<unsigned char>(byte[0]))) {
      result = -2;
      break;
    }
    out[o++] = static_cast<unsigned char>(byte[0]);
    i += length;
  }
  *inlen = i;
  *outlen = o;
  return result < 0 ? result : o;
}

}  // namespace

void RegisterXmlEncodings() {
  // The library keeps the handler; it is registered once for the process.
  xmlCharEncodingHandlerPtr handler =
      xmlNewCharEncodingHandler("windows-1252", FromWindows1252, ToWindows1252);
  if (handler != nullptr) {
    xmlAddEncodingAlias("windows-1252", "CP1252");
  }
}

}  // namespace trasvelo::platform
