/*
 * Reads compiled HTML help archives through chm_lib. The constructor checks the ITSF header and
 * the length record against the file's real size before chm_open, so a damaged or cut file gets a
 * specific message. It then reads the archive's system record for the contents file, the default
 * topic and the title. Read and Contains turn any link into an object path with StripAnchor and
 * ChmObjectPath before resolving it. Contents feeds the sitemap object to ParseSitemap, whose tag
 * scanner builds a tree of ChmTopic entries, and TopicOfContext maps a context number to a topic
 * through the #IVB and #STRINGS objects. The handle is closed by the destructor, or by the
 * constructor itself when it throws after opening.
 */
#include "platform/Chm.h"

#include <chm_lib.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <system_error>

#include "platform/Error.h"
#include "platform/Text1252.h"

namespace trasvelo::platform {

namespace fs = std::filesystem;

namespace {

// No object of a help file comes near this; a length above it is damage.
constexpr uint64_t kMaxObject = 64ull << 20;
// Deeper nesting of the contents is flattened into the last level.
constexpr size_t kMaxDepth = 32;

// Little-endian read of the four bytes at at..at+3 with no bounds check: the caller must make sure
// they exist. Bytes 78 56 34 12 give 0x12345678.
uint32_t Dword(std::string_view bytes, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

// Little-endian read of the bytes at and at+1, unchecked like Dword.
uint16_t Word(std::string_view bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                               static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// Two Dword reads, the lower half first, so the 8 bytes from at must exist.
uint64_t Qword(std::string_view bytes, size_t at) {
  return Dword(bytes, at) | static_cast<uint64_t>(Dword(bytes, at + 4)) << 32;
}

// The text up to the first NUL (or the end).
std::string_view CString(std::string_view bytes) {
  // find gives npos when there is no NUL, and min clamps that to the size, so the whole view is
  // returned.
  return bytes.substr(0, std::min(bytes.find('\0'), bytes.size()));
}

// Without its "#anchor". Names of the archive's own objects begin with '#'
// ("/#SYSTEM"): a '#' at the start of a name is no anchor.
std::string StripAnchor(std::string_view object) {
  // The search starts at 1, so a leading '#' never counts, and a '#' right after '/' is kept.
  // "tema.htm#uno" gives "tema.htm"; "/#STRINGS" stays whole.
  for (size_t i = 1; i < object.size(); ++i) {
    if (object[i] == '#' && object[i - 1] != '/')
      return std::string(object.substr(0, i));
  }
  return std::string(object);
}

// ASCII only: bytes outside 'A'..'Z', Windows-1252 letters included, come back unchanged.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// ASCII case-insensitive prefix test; a prefix longer than the text never matches.
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size())
    return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(text[i]) != Lower(prefix[i]))
      return false;
  }
  return true;
}

// A code point of a numeric reference that is no character (NUL, a
// surrogate, beyond U+10FFFF) is shown as U+FFFD.
void AppendCharacter(std::string& out, uint32_t cp) {
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    cp = 0xFFFD;
  AppendUtf8(out, static_cast<char32_t>(cp));
}

struct Entity {
  std::string_view name;
  uint32_t cp;
};
// The named entities that Spanish help text uses.
constexpr std::array<Entity, 26> kEntities{{
    {"amp", '&'},      {"lt", '<'},      {"gt", '>'},      {"quot", '"'},    {"apos", '\''},
    {"nbsp", 0xA0},    {"aacute", 0xE1}, {"eacute", 0xE9}, {"iacute", 0xED}, {"oacute", 0xF3},
    {"uacute", 0xFA},  {"Aacute", 0xC1}, {"Eacute", 0xC9}, {"Iacute", 0xCD}, {"Oacute", 0xD3},
    {"Uacute", 0xDA},  {"ntilde", 0xF1}, {"Ntilde", 0xD1}, {"uuml", 0xFC},   {"Uuml", 0xDC},
    {"iexcl", 0xA1},   {"iquest", 0xBF}, {"ordf", 0xAA},   {"ordm", 0xBA},   {"rarr", 0x2192},
    {"mdash", 0x2014},
}};

// An attribute value of the sitemap as UTF-8: entities decoded, other bytes
// Windows-1252.
std::string DecodeText(std::string_view raw) {
  // Plain bytes gather in run and are converted in one go by flush, which runs before each decoded
  // reference and at the end. A decoded character is appended as UTF-8 and never goes through
  // Cp1252ToUtf8.
  std::string out;
  std::string run;  // Windows-1252 bytes not yet converted
  auto flush = [&] {
    out += Cp1252ToUtf8(run);
    run.clear();
  };
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '&') {
      run += raw[i];
      continue;
    }
    const size_t semi = raw.find(';', i + 1);
    // A name longer than nine characters, or no ';' at all, keeps the '&' as a literal byte. In "a
    // & b" the '&' stays.
    if (semi == std::string_view::npos || semi - i > 10) {
      run += raw[i];
      continue;
    }
    const std::string_view name = raw.substr(i + 1, semi - i - 1);
    std::optional<uint32_t> cp;
    // A numeric reference is '#' and decimal digits, or "#x"/"#X" and hex digits: "&#xF1;" reads
    // the digits "F1" and gives 0xF1.
    if (name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      uint32_t value = 0;
      const std::string_view digits = name.substr(hex ? 2 : 1);
      bool ok = !digits.empty();
      for (char c : digits) {
        int d = c >= '0' && c <= '9'                        ? c - '0'
                : hex && Lower(c) >= 'a' && Lower(c) <= 'f' ? Lower(c) - 'a' + 10
                                                            : -1;
        // A non-digit rejects the whole reference. So does a further digit once the value has
        // passed 0x10FFFF, which keeps the uint32 from wrapping. A value that passes the limit
        // only with its last digit is kept, and AppendCharacter shows it as U+FFFD.
        if (d < 0 || value > 0x10FFFF) {
          ok = false;
          break;
        }
        value = value * (hex ? 16 : 10) + static_cast<uint32_t>(d);
      }
      if (ok)
        cp = value;
    } else {
      // Names are compared case-sensitively: "&AMP;" is no known entity and stays as text.
      for (const Entity& e : kEntities) {
        if (e.name == name)
          cp = e.cp;
      }
    }
    // An unknown reference keeps its '&' as a byte, and the scan goes on after it, so the rest of
    // the name passes as ordinary text.
    if (!cp) {
      run += raw[i];
      continue;
    }
    flush();
    AppendCharacter(out, *cp);
    // The loop's ++i then steps past the ';'.
    i = semi;
  }
  flush();
  return out;
}

struct Tag {
  std::string name;  // lower case, "/ul" for a closing tag
  std::vector<std::pair<std::string, std::string>> attributes;  // lower-case names

  // The first attribute of that lower-case name wins. A missing attribute gives the same empty
  // string as an empty value.
  std::string Attribute(std::string_view attr) const {
    for (const auto& [n, v] : attributes) {
      if (n == attr)
        return v;
    }
    return {};
  }
};

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// The tag whose text lies between '<' and '>'.
Tag ParseTag(std::string_view text) {
  // The name runs up to a blank or '/', so "br/" gives "br". A leading '/' takes the second
  // branch: "/UL" gives "/ul".
  Tag tag;
  size_t i = 0;
  while (i < text.size() && !IsSpace(text[i]) && text[i] != '/') {
    tag.name += Lower(text[i++]);
  }
  if (tag.name.empty() && i < text.size() && text[i] == '/') {
    tag.name = "/";
    ++i;
    while (i < text.size() && !IsSpace(text[i]) && text[i] != '/') {
      tag.name += Lower(text[i++]);
    }
  }
  // Each pass skips blanks and slashes, reads a name up to a blank, '=' or '/', then an optional
  // value. An unquoted value runs to the next blank.
  while (i < text.size()) {
    while (i < text.size() && (IsSpace(text[i]) || text[i] == '/'))
      ++i;
    std::string name;
    while (i < text.size() && !IsSpace(text[i]) && text[i] != '=' && text[i] != '/') {
      name += Lower(text[i++]);
    }
    while (i < text.size() && IsSpace(text[i]))
      ++i;
    std::string value;
    if (i < text.size() && text[i] == '=') {
      ++i;
      while (i < text.size() && IsSpace(text[i]))
        ++i;
      if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
        const char quote = text[i++];
        // Without a closing quote the value runs to the end of the text, and i lands one past it,
        // which ends the loop.
        const size_t end = std::min(text.find(quote, i), text.size());
        value = std::string(text.substr(i, end - i));
        i = end + 1;
      } else {
        while (i < text.size() && !IsSpace(text[i]))
          value += text[i++];
      }
    }
    // Values are decoded here, so Attribute returns UTF-8. A value with no name, as in a stray
    // "=x", is dropped.
    if (!name.empty())
      tag.attributes.emplace_back(std::move(name), DecodeText(value));
  }
  return tag;
}

}  // namespace

// "sub\tema.htm" gives "/sub/tema.htm"; "ms-its:RACIMA.chm::/tema.htm" gives "/tema.htm". An
// ms-its link without "::" becomes empty and then "/".
std::string ChmObjectPath(std::string_view link) {
  std::string path(link);
  std::replace(path.begin(), path.end(), '\\', '/');
  // A link into an archive: "ms-its:RACIMA.chm::/tema.htm".
  if (StartsWithIgnoreCase(path, "ms-its:") || StartsWithIgnoreCase(path, "mk:@msitstore:")) {
    const size_t sep = path.find("::");
    path = sep == std::string::npos ? std::string() : path.substr(sep + 2);
  }
  if (path.empty() || path[0] != '/')
    path.insert(path.begin(), '/');
  return path;
}

// One pass over '<'..'>' tags; text between the tags is ignored. lists is a stack of pointers into
// the tree being built. Only the top list is ever appended to, so the pointers below it stay
// valid. An unfinished comment or tag ends the scan, keeping what was built.
std::vector<ChmTopic> ParseSitemap(std::string_view html) {
  std::vector<ChmTopic> root;
  // The list that new entries go into, per open <UL>.
  std::vector<std::vector<ChmTopic>*> lists{&root};
  std::optional<ChmTopic> open;  // the entry of an open <OBJECT type="text/sitemap">
  size_t i = 0;
  while (i < html.size()) {
    const size_t lt = html.find('<', i);
    if (lt == std::string_view::npos)
      break;
    if (html.substr(lt, 4) == "<!--") {
      const size_t end = html.find("-->", lt + 4);
      if (end == std::string_view::npos)
        break;
      i = end + 3;
      continue;
    }
    const size_t gt = html.find('>', lt + 1);
    if (gt == std::string_view::npos)
      break;
    const Tag tag = ParseTag(html.substr(lt + 1, gt - lt - 1));
    i = gt + 1;

    if (tag.name == "ul") {
      // A <UL> with no entry before it, or one opened past kMaxDepth lists, pushes the same list
      // again. Its entries stay at that level, and its </UL> still pops just one level.
      std::vector<ChmTopic>* current = lists.back();
      // A list nests under the entry just before it.
      if (!current->empty() && lists.size() < kMaxDepth)
        current = &current->back().children;
      lists.push_back(current);
    } else if (tag.name == "/ul") {
      // The root is never popped, so a stray </UL> is ignored.
      if (lists.size() > 1)
        lists.pop_back();
    } else if (tag.name == "object") {
      if (StartsWithIgnoreCase(tag.Attribute("type"), "text/sitemap"))
        open.emplace();
    } else if (tag.name == "param" && open) {
      const std::string name = tag.Attribute("name");
      // Only the exact names "name" and "local", in any ASCII case, are taken. In one entry the
      // first of each wins.
      if (StartsWithIgnoreCase(name, "name") && name.size() == 4 && open->title.empty()) {
        open->title = tag.Attribute("value");
      } else if (StartsWithIgnoreCase(name, "local") && name.size() == 5 && open->local.empty()) {
        const std::string value = tag.Attribute("value");
        if (!value.empty())
          open->local = ChmObjectPath(value);
      }
    } else if (tag.name == "/object" && open) {
      // The entry goes into the innermost open list at </OBJECT>, so a <UL> that follows nests
      // under it. An object still open when the text ends is dropped.
      lists.back()->push_back(std::move(*open));
      open.reset();
    }
  }
  return root;
}

// The header is checked before chm_open. 0x60+24 bytes are asked for, and at least 0x60 must
// arrive.
ChmFile::ChmFile(const fs::path& file) : path_(file) {
  std::error_code ec;
  if (!fs::is_regular_file(path_, ec)) {
    throw FileError("No se encuentra el archivo de ayuda " + path_.string() + ".",
                    ErrorPlace{path_.string(), {}, -1, {}});
  }
  // The error code from file_size is checked together with the stream at the next test.
  const uintmax_t size = fs::file_size(path_, ec);
  std::string head(0x60 + 24, '\0');
  std::ifstream in(path_, std::ios::binary);
  if (ec || !in) {
    throw FileError("No se pudo leer el archivo de ayuda " + path_.string() + ".",
                    ErrorPlace{path_.string(), {}, -1, {}});
  }
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // gcount shrinks head to what was really read, so a file shorter than 0x60 bytes fails the check
  // below.
  head.resize(static_cast<size_t>(in.gcount()));

  // The header: "ITSF", then at 0x38 the place of the section that records
  // the whole file's length.
  if (head.size() < 0x60 || head.compare(0, 4, "ITSF") != 0) {
    throw FileError(Damaged(size == 0 ? "está vacío" : "no tiene la cabecera de un archivo .chm"),
                    ErrorPlace{path_.string(), {}, -1, {}});
  }
  const uint64_t section0 = Qword(head, 0x38);
  // The record at section0 needs 16 bytes before the end: with a size of 1000, section0 990 is
  // refused and 984 passes.
  if (section0 > size || size - section0 < 16) {
    throw FileError(Damaged("está incompleto (mide " + std::to_string(size) + " bytes)"),
                    ErrorPlace{path_.string(), {}, -1, {}});
  }
  std::string sizeRecord(16, '\0');
  // A file shorter than head has set eof and fail on the stream; without clear, seekg and read
  // would do nothing.
  in.clear();
  in.seekg(static_cast<std::streamoff>(section0));
  in.read(sizeRecord.data(), 16);
  // A short read, or a first field that differs from the value checked here, means this is not the
  // length record.
  if (in.gcount() != 16 || Dword(sizeRecord, 0) != 0x01FE) {
    throw FileError(Damaged("no tiene la cabecera de un archivo .chm"),
                    ErrorPlace{path_.string(), {}, -1, {}});
  }
  // Only a stated length above the real size is refused; bytes beyond the stated length are
  // allowed.
  const uint64_t declared = Qword(sizeRecord, 8);
  if (declared > size) {
    throw FileError(Damaged("está incompleto (mide " + std::to_string(size) + " bytes de los " +
                            std::to_string(declared) + " que debe tener)"),
                    ErrorPlace{path_.string(), {}, -1, {}});
  }

  handle_ = chm_open(path_.c_str());
  if (!handle_) {
    throw FileError(Damaged("no se puede abrir"), ErrorPlace{path_.string(), {}, -1, {}});
  }
  // The object is not fully built yet, so the destructor would not run. The catch closes the
  // handle before rethrowing.
  try {
    const std::optional<std::string> system = Read("/#SYSTEM");
    if (!system || system->size() < 4)
      throw FileError(Damaged("le falta su registro de sistema"),
                      ErrorPlace{path_.string(), {}, -1, {}});
    // After the version: records {code, length, data}.
    size_t at = 4;
    // The loop goes on while a 4-byte record head fits. A length that passes the end stops it, and
    // what was read so far is kept. A 10-byte record list has one record at 4 with length 2, then
    // stops at 10.
    while (system->size() - at >= 4) {
      const uint16_t code = Word(*system, at);
      const uint16_t length = Word(*system, at + 2);
      at += 4;
      if (length > system->size() - at)
        break;
      // Data is cut at its first NUL, and an empty value is skipped, leaving the member as it was.
      const std::string_view data = CString(std::string_view(*system).substr(at, length));
      at += length;
      if (data.empty())
        continue;
      if (code == 0)
        contentsFile_ = ChmObjectPath(data);
      else if (code == 2)
        defaultTopic_ = ChmObjectPath(data);
      else if (code == 3)
        title_ = Cp1252ToUtf8(data);
    }
  } catch (...) {
    chm_close(handle_);
    throw;
  }
}

ChmFile::~ChmFile() {
  chm_close(handle_);
}

// The user message for a damaged archive; every check of this class wraps its reason in it.
std::string ChmFile::Damaged(const std::string& what) const {
  return "El archivo de ayuda " + path_.string() + " está dañado: " + what + ".";
}

// The anchor is stripped first, so "tema.htm#x" asks for "/tema.htm". A path longer than
// CHM_MAX_PATHLEN is refused before chm_resolve_object.
bool ChmFile::Contains(std::string_view object) const {
  const std::string path = ChmObjectPath(StripAnchor(object));
  chmUnitInfo info{};
  return path.size() <= CHM_MAX_PATHLEN &&
         chm_resolve_object(handle_, path.c_str(), &info) == CHM_RESOLVE_SUCCESS;
}

// Gives nullopt for an object that is not there. It throws for one that claims more than
// kMaxObject bytes or reads short. A zero-length object returns an empty string without a
// retrieve.
std::optional<std::string> ChmFile::Read(std::string_view object) const {
  const std::string path = ChmObjectPath(StripAnchor(object));
  chmUnitInfo info{};
  if (path.size() > CHM_MAX_PATHLEN ||
      chm_resolve_object(handle_, path.c_str(), &info) != CHM_RESOLVE_SUCCESS) {
    return std::nullopt;
  }
  if (info.length > kMaxObject) {
    throw FileError(Damaged(path + " dice medir " + std::to_string(info.length) + " bytes"),
                    ErrorPlace{path_.string(), {}, -1, {}});
  }
  std::string bytes(static_cast<size_t>(info.length), '\0');
  if (info.length == 0)
    return bytes;
  const LONGINT64 got =
      chm_retrieve_object(handle_, &info, reinterpret_cast<unsigned char*>(bytes.data()), 0,
                          static_cast<LONGINT64>(info.length));
  if (got != static_cast<LONGINT64>(info.length)) {
    throw FileError(Damaged("no se puede leer " + path), ErrorPlace{path_.string(), {}, -1, {}});
  }
  return bytes;
}

// With no contents file recorded the result is empty. A recorded file that cannot be found throws
// as damage.
std::vector<ChmTopic> ChmFile::Contents() const {
  if (contentsFile_.empty())
    return {};
  const std::optional<std::string> sitemap = Read(contentsFile_);
  if (!sitemap) {
    throw FileError(Damaged("le falta su tabla de contenido " + contentsFile_),
                    ErrorPlace{path_.string(), {}, -1, {}});
  }
  return ParseSitemap(*sitemap);
}

// The first Dword of #IVB is a byte count of {context, offset} pairs, clamped to the bytes
// present. A 20-byte #IVB that says 100 is read as 16 bytes: pairs at 4 and 12.
std::optional<std::string> ChmFile::TopicOfContext(uint32_t context) const {
  const std::optional<std::string> ivb = Read("/#IVB");
  if (!ivb || ivb->size() < 4)
    return std::nullopt;
  const std::optional<std::string> strings = Read("/#STRINGS");
  if (!strings)
    return std::nullopt;
  // A byte count, then pairs {context number, offset into #STRINGS}.
  const size_t count = std::min<size_t>(Dword(*ivb, 0), ivb->size() - 4);
  for (size_t at = 4; at + 8 <= 4 + count; at += 8) {
    if (Dword(*ivb, at) != context)
      continue;
    const uint32_t offset = Dword(*ivb, at + 4);
    // An offset past #STRINGS skips only this pair; a later pair with the same context is still
    // tried.
    if (offset >= strings->size())
      continue;
    std::string topic(CString(std::string_view(*strings).substr(offset)));
    std::replace(topic.begin(), topic.end(), '\\', '/');
    // The compiler may have recorded the topic by the path it had on the
    // machine that built the file: try ever shorter tails of it.
    std::string_view tail = topic;
    // "C:/build/help/tema.htm" tries "/C:/build/help/tema.htm", then "/build/help/tema.htm", then
    // "/help/tema.htm", then "/tema.htm", and the first that Contains finds wins.
    while (!tail.empty()) {
      const std::string candidate = ChmObjectPath(tail);
      if (Contains(candidate))
        return candidate;
      const size_t slash = tail.find('/');
      if (slash == std::string_view::npos)
        break;
      tail.remove_prefix(slash + 1);
    }
  }
  return std::nullopt;
}

}  // namespace trasvelo::platform
