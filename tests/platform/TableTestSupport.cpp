/*
 * Builds table-file bytes by hand for the table engine's tests, and spoils good ones.
 * RawTable::Bytes lays out, in order, the fixed header, one descriptor per field, a
 * carriage-return terminator, the tail, the records and an optional end mark. It works out the
 * header and record lengths from the fields, so the lengths it writes agree with its own layout.
 * Danar reads those lengths back from a good file and returns copies in which one length,
 * descriptor byte or version byte is changed, or the file is cut short or replaced by generated
 * bytes. Le and Be encode integers, and Bytes slices a file's contents with a bounds check.
 */
#include "TableTestSupport.h"

#include <stdexcept>

namespace trasvelo::test {

// Writes the low `bytes` bytes of value, least significant first: Le(0x1234, 2) gives 0x34 then
// 0x12. Higher bytes are dropped, so Le(0x10000, 2) gives two zero bytes.
std::string Le(uint64_t value, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i)
    s += static_cast<char>((value >> (8 * i)) & 0xFF);
  return s;
}

// Same bytes as Le, but most significant first: Be(0x1234, 2) gives 0x12 then 0x34.
std::string Be(uint64_t value, int bytes) {
  std::string s;
  for (int i = bytes - 1; i >= 0; --i)
    s += static_cast<char>((value >> (8 * i)) & 0xFF);
  return s;
}

std::string RawTable::Bytes() const {
  const size_t first = level7 ? 68 : 32;
  const size_t size = level7 ? 48 : 32;
  // The record length starts at 1 for the deletion flag that precedes the field values in each
  // record.
  int recordLength = 1;
  for (const RawField& f : fields)
    recordLength += f.width;
  // The records start right after the tail. With two level-3 fields and no tail, the header is 32
  // + 2 * 32 + 1 = 97 bytes.
  const size_t headerLength = first + size * fields.size() + 1 + tail.size();

  std::string h(first, '\0');
  h[0] = static_cast<char>(version);
  h[1] = 99;  // 1999-06-15
  h[2] = 6;
  h[3] = 15;
  // The record count takes four bytes, and the header and record lengths take two bytes each, all
  // little-endian. Lengths above 0xFFFF lose their high bits.
  h.replace(4, 4, Le(records.size(), 4));
  h.replace(8, 2, Le(headerLength, 2));
  h.replace(10, 2, Le(recordLength, 2));
  h[29] = static_cast<char>(language);
  if (level7)
    h.replace(32, 8, "DBWINUS0");
  for (const RawField& f : fields) {
    std::string d(size, '\0');
    // The name goes at offset 0 and the rest of the descriptor stays zero.
    d.replace(0, f.name.size(), f.name);
    // Type, width and decimals sit at different offsets in 32-byte and 48-byte descriptors. Width
    // and decimals take one byte each, so a width above 255 wraps.
    d[level7 ? 32 : 11] = f.type;
    d[level7 ? 33 : 16] = static_cast<char>(f.width);
    d[level7 ? 34 : 17] = static_cast<char>(f.decimals);
    h += d;
  }
  h += '\r';
  h += tail;
  // Records are appended as given, without checking their length against recordLength.
  for (const std::string& r : records)
    h += r;
  if (endMark)
    h += '\x1A';
  return h;
}

// The lengths and the count are read from the good file, not recomputed, so each damage is
// relative to what the file itself claims. A file under 33 bytes cannot hold the 32-byte fixed
// part plus a terminator, so it is refused.
std::vector<TablaDanada> Danar(const std::string& buena) {
  if (buena.size() < 33) {
    throw std::invalid_argument("not a table");
  }
  const auto u16 = [&](size_t at) {
    return static_cast<size_t>(static_cast<uint8_t>(buena[at])) |
           static_cast<size_t>(static_cast<uint8_t>(buena[at + 1])) << 8;
  };
  const size_t cabecera = u16(8);
  const size_t registro = u16(10);
  // The 32-bit record count is rebuilt from the two 16-bit halves at offsets 4 and 6.
  const size_t registros = u16(4) | u16(6) << 16;
  // Level 7 keeps 48-byte field descriptors from byte 68.
  const bool nivel7 = (static_cast<uint8_t>(buena[0]) & 0x07) == 0x04;
  const size_t primerCampo = nivel7 ? 68 : 32;
  const size_t descriptor = nivel7 ? 48 : 32;
  // This is the offset of the first descriptor's width byte: 32 + 16 = 48 for levels 3 and 4, and
  // 68 + 33 = 101 for level 7. These are the offsets RawTable::Bytes writes the width to.
  const size_t anchoPrimerCampo = primerCampo + (nivel7 ? 33 : 16);
  // Returns a copy with `bytes` written over the good bytes at `at`.
  const auto con = [&](size_t at, const std::string& bytes) {
    std::string b = buena;
    b.replace(at, bytes.size(), bytes);
    return b;
  };
  // The same 700 bytes come out on every run, so a failure reproduces. Every byte is below 251.
  std::string basura;
  for (int i = 0; i < 700; ++i) {
    basura += static_cast<char>((i * 7919 + 13) % 251);
  }
  // Each case changes one thing. For a level-3 file with one field of width 10, cabecera is 32 +
  // 32 + 1 = 65 and registro is 11, so "records cut short" keeps 65 + 5 = 70 bytes. "No fields"
  // writes the terminator where the first descriptor begins.
  return {
      {"zero-length file", ""},
      {"header cut short", buena.substr(0, 20)},
      {"header cut inside a field descriptor", buena.substr(0, primerCampo + descriptor / 2)},
      {"records cut short", buena.substr(0, cabecera + registro / 2)},
      {"record count past the records", con(4, Le(registros + 1000, 4))},
      {"huge record count", con(4, Le(0xFFFFFFFFu, 4))},
      {"header length past the end of the file", con(8, Le(buena.size() + 5000, 2))},
      {"header length below the fixed part", con(8, Le(20, 2))},
      {"header length inside the field descriptors", con(8, Le(primerCampo + descriptor / 2, 2))},
      // The length that leaves out the terminator: the records would be
      // read one byte late.
      {"header length one short of the terminator", con(8, Le(cabecera - 1, 2))},
      {"no fields", con(primerCampo, "\r")},
      {"record length one more than the fields", con(10, Le(registro + 1, 2))},
      {"record length one less than the fields", con(10, Le(registro - 1, 2))},
      {"field of width zero", con(anchoPrimerCampo, std::string(1, '\0'))},
      // A text field then runs past the record; a binary one has the wrong
      // width for its type.
      {"first field's width changed", con(anchoPrimerCampo, "\xC8")},
      {"unknown version byte", con(0, "\x7F")},
      {"garbage", basura},
      {"garbage behind a version byte", "\x03" + basura},
  };
}

// Throws instead of returning fewer bytes when [at, at + n) runs past the end, so a byte check
// cannot pass on bytes that are not there.
std::string Bytes(std::string_view file, size_t at, size_t n) {
  if (at + n > file.size())
    throw std::out_of_range("past the end of the file");
  return std::string(file.substr(at, n));
}

}  // namespace trasvelo::test
